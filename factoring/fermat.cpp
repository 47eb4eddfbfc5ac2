#include "factoring/fermat.hpp"

#include <cassert>

#include "factoring/integer_root.hpp"

namespace veldo {

[[gnu::hot]] bool fermat_find_factor(std::uint64_t n, int steps, std::uint64_t& factor) {
  assert(n % 2 == 1 && n >= 9 && n < (std::uint64_t{1} << 63));
  // n is no square, so ceil(sqrt(n)) is floor(sqrt(n)) + 1; it is below
  // 2^31.5 + 1, and so are the few a after it, whose squares fit in 64 bits.
  std::uint64_t a = integer_sqrt(n) + 1;
  // a^2 - n, kept up to date by (a + 1)^2 - a^2 = 2a + 1.
  std::uint64_t excess = a * a - n;
  for (int i = 0; i < steps; ++i, excess += 2 * a + 1, ++a) {
    std::uint64_t b = 0;
    if (is_perfect_square(excess, b) && a - b > 1) {
      factor = a - b;
      return true;
    }
  }
  return false;
}

}  // namespace veldo
