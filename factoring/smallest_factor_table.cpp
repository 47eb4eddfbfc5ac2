#include "factoring/smallest_factor_table.hpp"

namespace veldo {
namespace {

constexpr std::array<std::uint8_t, kSmallestFactorTableBound / 2> kTable =
    smallest_factor_detail::make_table();

// A place is one more than the index among the odd primes: 15 = 3 5 and
// 25 = 5^2 name 3 and 5, places 1 and 2, and the largest number it holds
// with a factor of 359, the 71st odd prime, names place 71.
static_assert(kTable[15 / 2] == 1 && kTable[25 / 2] == 2);
static_assert(kTable[(359 * 359) / 2] == 71 && kTable[359 / 2] == 0);

}  // namespace

constinit const std::array<std::uint8_t, kSmallestFactorTableBound / 2> kSmallestOddFactor = kTable;

}  // namespace veldo
