#pragma once
// Greatest common divisor of two 64-bit numbers.
//
// Method: Stein's binary algorithm with count-trailing-zeros. Cost: O(log)
// steps of a subtraction and a shift, no division. Why: rho and ECM take a
// gcd with n after every batch of products, and a division-based Euclid
// is several times slower on 64-bit operands.

#include <bit>
#include <cstdint>
#include <utility>

namespace veldo {

constexpr std::uint64_t binary_gcd(std::uint64_t a, std::uint64_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  const int shift = std::countr_zero(a | b);
  a >>= std::countr_zero(a);
  do {
    // a is odd here; the common power of two is held back in `shift`.
    b >>= std::countr_zero(b);
    if (a > b) std::swap(a, b);
    b -= a;
  } while (b != 0);
  return a << shift;
}

}  // namespace veldo
