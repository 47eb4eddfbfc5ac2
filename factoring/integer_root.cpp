#include "factoring/integer_root.hpp"

#include <cassert>
#include <cmath>

#include "factoring/uint128.hpp"

namespace veldo {

std::uint64_t integer_sqrt(std::uint64_t n) {
  // The binary64 root is within a few units of the true one for every 64-bit
  // n; the loops below make it exact. The estimate can reach 2^32, whose
  // square needs 128 bits.
  std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  while (static_cast<uint128>(r) * r > n) --r;
  while (static_cast<uint128>(r + 1) * (r + 1) <= n) ++r;
  assert(r * r <= n && r < (std::uint64_t{1} << 32));
  return r;
}

bool is_perfect_square(std::uint64_t n, std::uint64_t& root) {
  // A square is 0, 1, 4 or 9 modulo 16: this rejects three numbers in four
  // before any root is taken.
  constexpr std::uint16_t kSquaresMod16 = (1u << 0) | (1u << 1) | (1u << 4) | (1u << 9);
  if (((kSquaresMod16 >> (n & 15)) & 1) == 0) return false;
  const std::uint64_t r = integer_sqrt(n);
  if (r * r != n) return false;
  root = r;
  return true;
}

}  // namespace veldo
