#pragma once
// A primality test kept apart from the program's own, as an oracle for the
// tests and the fuzz targets: Miller-Rabin to the first twelve prime bases,
// which is exact below 3.1 x 10^23, with the remainders of
// reference_pow_mod.hpp rather than Montgomery arithmetic.

#include <cstdint>

#include "tests/support/reference_pow_mod.hpp"

namespace veldo::test_support {

inline bool reference_is_prime(std::uint64_t n) {
  constexpr std::uint64_t kBases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
  if (n < 2) return false;
  for (const std::uint64_t p : kBases) {
    if (n % p == 0) return n == p;
  }
  std::uint64_t d = n - 1;
  int s = 0;
  for (; d % 2 == 0; d /= 2) ++s;
  for (const std::uint64_t a : kBases) {
    std::uint64_t x = reference_pow_mod(a, d, n);
    if (x == 1 || x == n - 1) continue;
    bool passed = false;
    for (int i = 1; i < s && !passed; ++i) {
      x = reference_mul_mod(x, x, n);
      passed = x == n - 1;
    }
    if (!passed) return false;
  }
  return true;
}

}  // namespace veldo::test_support
