#pragma once
// Modular products and powers for the tests' and the fuzz targets' oracles:
// every remainder by a 128-bit division, sharing nothing with the program's
// Montgomery arithmetic. n >= 1.

#include <cstdint>

#include "factoring/uint128.hpp"

namespace veldo::test_support {

inline std::uint64_t reference_mul_mod(std::uint64_t a, std::uint64_t b, std::uint64_t n) {
  return static_cast<std::uint64_t>(static_cast<uint128>(a) * b % n);
}

// base^e mod n by square-and-multiply: O(log e) products.
inline std::uint64_t reference_pow_mod(std::uint64_t base, std::uint64_t e, std::uint64_t n) {
  std::uint64_t result = 1 % n;
  for (base %= n; e != 0; e >>= 1) {
    if ((e & 1) != 0) result = reference_mul_mod(result, base, n);
    base = reference_mul_mod(base, base, n);
  }
  return result;
}

}  // namespace veldo::test_support
