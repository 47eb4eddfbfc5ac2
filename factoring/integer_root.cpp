#include "factoring/integer_root.hpp"

#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "factoring/uint128.hpp"

namespace veldo {
namespace {

// r^k, or 2^64 when it is larger: no 64-bit n is compared with more.
uint128 saturating_power(std::uint64_t r, int k) {
  constexpr uint128 kAbove = uint128{1} << 64;
  uint128 power = 1;
  for (int i = 0; i < k; ++i) {
    power *= r;
    if (power > kAbove) return kAbove;
  }
  return power;
}

// floor(n^(1/k)) by Newton's iteration from r >= floor(n^(1/k)), r >= 1.
std::uint64_t integer_root_from(std::uint64_t n, int k, std::uint64_t r) {
  for (;;) {
    const uint128 below = saturating_power(r, k - 1);  // r^(k - 1) <= 2^64
    const std::uint64_t quotient = below > n ? 0 : n / static_cast<std::uint64_t>(below);
    const std::uint64_t next =
        ((static_cast<std::uint64_t>(k) - 1) * r + quotient) / static_cast<std::uint64_t>(k);
    if (next >= r) return r;
    r = next;
  }
}

// The k-th power residues modulo m < 64, as bit r of a mask.
constexpr std::uint64_t power_residues(std::uint64_t m, int k) {
  std::uint64_t mask = 0;
  for (std::uint64_t x = 0; x < m; ++x) {
    std::uint64_t power = 1;
    for (int i = 0; i < k; ++i) power = power * x % m;
    mask |= std::uint64_t{1} << power;
  }
  return mask;
}

struct ResidueFilter {
  std::uint64_t modulus;
  std::uint64_t residues;
};

// Moduli where few residues are k-th powers: those whose group of units has
// an order divisible by k (7, 9, 13, 19 for cubes; 11, 31, 41 for fifth
// powers), with the cubes of 7 and 9 tested together modulo 63.
constexpr std::array<ResidueFilter, 3> kCubeFilters = {
    {{63, power_residues(63, 3)}, {13, power_residues(13, 3)}, {19, power_residues(19, 3)}}};
constexpr std::array<ResidueFilter, 3> kFifthPowerFilters = {
    {{11, power_residues(11, 5)}, {31, power_residues(31, 5)}, {41, power_residues(41, 5)}}};
static_assert(power_residues(63, 3) ==
                  ((1ULL << 0) | (1ULL << 1) | (1ULL << 8) | (1ULL << 27) | (1ULL << 28) |
                   (1ULL << 35) | (1ULL << 36) | (1ULL << 55) | (1ULL << 62)),
              "the cubes modulo 63 are 0, +-1, +-8, +-27 and +-28");

template <std::size_t N>
bool passes(std::uint64_t n, const std::array<ResidueFilter, N>& filters) {
  for (const ResidueFilter& filter : filters) {
    if (((filter.residues >> (n % filter.modulus)) & 1) == 0) return false;
  }
  return true;
}

}  // namespace

[[gnu::hot]] std::uint64_t integer_sqrt(std::uint64_t n) {
  // The binary64 root is within a few units of the true one for every 64-bit
  // n; the loops below make it exact. The estimate can reach 2^32, whose
  // square needs 128 bits.
  std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  while (static_cast<uint128>(r) * r > n) --r;
  while (static_cast<uint128>(r + 1) * (r + 1) <= n) ++r;
  assert(r * r <= n && r < (std::uint64_t{1} << 32));
  return r;
}

[[gnu::hot]] std::uint64_t integer_root(std::uint64_t n, int k) {
  assert(k >= 1);
  if (k == 1 || n < 2) return n;
  if (k == 2) return integer_sqrt(n);
  // Newton's iteration r <- ((k - 1) r + n / r^(k - 1)) / k from a start at
  // or above the root decreases to floor(n^(1/k)) and stops there, where
  // the next value is no smaller: by the arithmetic-geometric mean
  // inequality each value stays at or above the root. 2^ceil(bits / k) is
  // such a start; integers alone, so that no library root with its tables
  // is brought in.
  const int bits = static_cast<int>(std::bit_width(n));
  return integer_root_from(n, k, std::uint64_t{1} << ((bits + k - 1) / k));
}

[[gnu::hot]] bool is_perfect_square(std::uint64_t n, std::uint64_t& root) {
  // A square is 0, 1, 4 or 9 modulo 16: this rejects three numbers in four
  // before any root is taken.
  constexpr std::uint16_t kSquaresMod16 = (1u << 0) | (1u << 1) | (1u << 4) | (1u << 9);
  if (((kSquaresMod16 >> (n & 15)) & 1) == 0) return false;
  const std::uint64_t r = integer_sqrt(n);
  if (r * r != n) return false;
  root = r;
  return true;
}

[[gnu::hot]] bool is_perfect_power(std::uint64_t n, int k, std::uint64_t& root) {
  assert(k == 2 || k == 3 || k == 5);
  if (k == 2) return is_perfect_square(n, root);
  if (!passes(n, k == 3 ? kCubeFilters : kFifthPowerFilters)) return false;
  const std::uint64_t r = integer_root(n, k);
  if (saturating_power(r, k) != n) return false;
  root = r;
  return true;
}

}  // namespace veldo
