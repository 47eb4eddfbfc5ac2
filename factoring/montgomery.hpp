#pragma once
// Montgomery arithmetic modulo one odd number below 2^63.
//
// Method: a residue x is held as x * R mod n with R = 2^64, and a product is
// reduced by REDC (Montgomery, 1985), which replaces the division by n with
// two multiplications: q = t * n^-1 mod R makes t - q * n divisible by R.
// Cost: three 64 x 64 -> 128-bit multiplications per modular product and no
// division; setting up a modulus costs one 64-bit and one 128-bit remainder.
// Why: the primality test, Pollard-Brent rho and ECM spend nearly all
// their time in products modulo one fixed n, where a hardware division
// would cost several times as much as the whole REDC. Moduli below 2^32
// take the same 64-bit form: a 32-bit product's chain is no shorter on
// the machines measured (doc/performance.md).

#include <cassert>
#include <cstdint>

#include "factoring/uint128.hpp"

namespace veldo {

struct Montgomery {
  std::uint64_t n;          // the modulus: odd, 3 <= n < 2^63
  std::uint64_t n_inverse;  // n^-1 mod 2^64
  std::uint64_t one;        // R mod n, which is 1 in Montgomery form
  std::uint64_t r_squared;  // R^2 mod n, which carries a residue into the form
};

// n^-1 mod 2^64 by Newton's iteration x <- x (2 - n x), which doubles the
// number of correct low bits each time. Precondition: n odd (an even number
// has no inverse modulo a power of two).
constexpr std::uint64_t inverse_mod_2_64(std::uint64_t n) {
  assert(n % 2 == 1);
  std::uint64_t x = (3 * n) ^ 2;               // correct to 5 bits for every odd n
  for (int i = 0; i < 4; ++i) x *= 2 - n * x;  // 5 -> 10 -> 20 -> 40 -> 80
  return x;
}

// Precondition: n odd, as REDC needs n invertible modulo R; n < 2^63, so
// that the sum of two residues never wraps; n >= 3, so that 0 and 1 differ.
inline Montgomery make_montgomery(std::uint64_t n) {
  assert(n % 2 == 1 && n >= 3 && n < (std::uint64_t{1} << 63));
  Montgomery m{};
  m.n = n;
  m.n_inverse = inverse_mod_2_64(n);
  m.one = (0 - n) % n;  // 2^64 - n is congruent to R
  m.r_squared = remainder_of_wide(m.one, 0, n);
  return m;
}

// t * R^-1 mod n, for t < n * R.
inline std::uint64_t montgomery_reduce(const Montgomery& m, uint128 t) {
  const std::uint64_t low = static_cast<std::uint64_t>(t);
  const std::uint64_t high = static_cast<std::uint64_t>(t >> 64);
  const std::uint64_t q = low * m.n_inverse;
  const std::uint64_t qn_high = static_cast<std::uint64_t>((static_cast<uint128>(q) * m.n) >> 64);
  // q * n has the same low word as t, so t - q * n = (high - qn_high) * R
  // exactly, and its value lies strictly between -n * R and n * R.
  return high >= qn_high ? high - qn_high : high - qn_high + m.n;
}

// Residues in Montgomery form, a below 2n and b below n in, below n out:
// then a b < 2 n^2 < n R, since 2n < R, as REDC needs. So one factor of a
// product may be a sum or difference that was never reduced, which saves
// a comparison and a conditional move.
inline std::uint64_t mont_mul(const Montgomery& m, std::uint64_t a, std::uint64_t b) {
  return montgomery_reduce(m, static_cast<uint128>(a) * b);
}

inline std::uint64_t mont_square(const Montgomery& m, std::uint64_t a) { return mont_mul(m, a, a); }

// REDC of a b without its final comparison, plus c: a value congruent to
// a b R^-1 + c mod n and in (c - n, c + n). Precondition: a b < n R, as
// REDC needs; then t - q n lies in (-n R, n R) and equals
// (high - qn_high) R, as both have the same low word. With c = n the
// value lies in (0, 2n), the form of residues that leaves every product
// uncorrected; a subtrahend enters as c = 2n - s, beside the high word
// while q n is still being formed, off the chain of products.
inline std::uint64_t mont_mul_plus(const Montgomery& m, std::uint64_t a, std::uint64_t b,
                                   std::uint64_t c) {
  const uint128 t = static_cast<uint128>(a) * b;
  const std::uint64_t high = static_cast<std::uint64_t>(t >> 64);
  const std::uint64_t q = static_cast<std::uint64_t>(t) * m.n_inverse;
  const std::uint64_t qn_high = static_cast<std::uint64_t>((static_cast<uint128>(q) * m.n) >> 64);
  return high + c - qn_high;
}

inline std::uint64_t mont_add(const Montgomery& m, std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;  // below 2n < 2^64: no wrap
  return sum >= m.n ? sum - m.n : sum;
}

inline std::uint64_t mont_sub(const Montgomery& m, std::uint64_t a, std::uint64_t b) {
  return a >= b ? a - b : a - b + m.n;
}

// Precondition: a < n.
inline std::uint64_t to_montgomery(const Montgomery& m, std::uint64_t a) {
  assert(a < m.n);
  return mont_mul(m, a, m.r_squared);
}

inline std::uint64_t from_montgomery(const Montgomery& m, std::uint64_t a) {
  return montgomery_reduce(m, a);
}

// Products left unreduced, for a modulus with 12 n < R: REDC as
// (t + q n) / R with q = -t n^-1 mod R is exact, as t + q n is a multiple
// of R, and returns less than t / R + n with no correction at the end.
// So for a below 2n and b below 6n, a b < 12 n^2 < n R and the product is
// below 2n again, congruent to a b R^-1: values may stay a small multiple
// of n above their residue, and a chain of products never waits on a
// comparison.
inline constexpr std::uint64_t kUnreducedBound = (~std::uint64_t{0}) / 12;

struct UnreducedMontgomery {
  std::uint64_t n;                // odd, 3 <= n < kUnreducedBound
  std::uint64_t minus_n_inverse;  // -n^-1 mod 2^64
};

inline UnreducedMontgomery make_unreduced_montgomery(std::uint64_t n) {
  assert(n % 2 == 1 && n >= 3 && n < kUnreducedBound);
  return {n, 0 - inverse_mod_2_64(n)};
}

// A value congruent to a b R^-1 mod n and below a b / R + n. Precondition:
// a b < n R (a below 2n and b below 6n will do).
inline std::uint64_t unreduced_mul(const UnreducedMontgomery& m, std::uint64_t a, std::uint64_t b) {
  const uint128 t = static_cast<uint128>(a) * b;
  const std::uint64_t low = static_cast<std::uint64_t>(t);
  const std::uint64_t q = low * m.minus_n_inverse;
  const std::uint64_t qn_high = static_cast<std::uint64_t>((static_cast<uint128>(q) * m.n) >> 64);
  // The low words of t and q n add up to 0 mod R: to R exactly, a carry,
  // unless both are 0.
  return static_cast<std::uint64_t>(t >> 64) + qn_high + (low != 0 ? 1 : 0);
}

}  // namespace veldo
