#pragma once
// Greatest common divisors of 64-bit numbers.
//
// binary_gcd. Method: Stein's binary algorithm with count-trailing-zeros,
// each step free of branches. Cost: O(log max(a, b)) steps of a
// subtraction, a shift and two conditional moves, no division.
// Why: rho and ECM take a gcd with n after every batch of products, and a
// division-based Euclid is several times slower on 64-bit operands.
//
// extended_gcd. Method: Euclid's algorithm carrying the Bezout cofactor of
// a. Cost: O(log n) divisions. Why: ECM needs one modular inverse per curve,
// and the same walk that finds the inverse finds the factor of n when there
// is none.

#include <bit>
#include <cstdint>

namespace veldo {

constexpr std::uint64_t binary_gcd(std::uint64_t a, std::uint64_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  const int shift = std::countr_zero(a | b);
  a >>= std::countr_zero(a);
  b >>= std::countr_zero(b);
  // a and b odd; the common power of two is held back in `shift`. Each
  // step keeps the smaller and the odd part of the difference, chosen
  // without a branch: which of the two is smaller follows no pattern.
  while (a != b) {
    const std::uint64_t smaller = a < b ? a : b;
    const std::uint64_t difference = a < b ? b - a : a - b;
    a = smaller;
    b = difference >> std::countr_zero(difference);
  }
  return a << shift;
}

// a^-1 mod n, stored in `inverse` when gcd(a, n) = 1; returns gcd(a, n)
// either way and leaves `inverse` untouched when it is not 1.
// Precondition: a < n < 2^63, so that the cofactors, which stay below n in
// absolute value, fit in signed 64 bits.
constexpr std::uint64_t extended_gcd(std::uint64_t a, std::uint64_t n, std::uint64_t& inverse) {
  std::uint64_t r0 = n;
  std::uint64_t r1 = a;
  std::int64_t t0 = 0;
  std::int64_t t1 = 1;
  while (r1 != 0) {
    const std::uint64_t q = r0 / r1;
    const std::uint64_t r2 = r0 - q * r1;
    const std::int64_t t2 = t0 - static_cast<std::int64_t>(q) * t1;
    r0 = r1;
    r1 = r2;
    t0 = t1;
    t1 = t2;
  }
  if (r0 == 1) {
    inverse = static_cast<std::uint64_t>(t0 < 0 ? t0 + static_cast<std::int64_t>(n) : t0);
  }
  return r0;
}

}  // namespace veldo
