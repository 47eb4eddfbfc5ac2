#pragma once
// Montgomery curves B y^2 = x^3 + A x^2 + x modulo a prime, for the oracles
// of ECM's tests: x-only arithmetic by 128-bit remainders and the group
// order counted point by point, sharing nothing with ECM's own arithmetic.

#include <bit>
#include <cstdint>
#include <vector>

#include "factoring/uint128.hpp"
#include "tests/support/reference_pow_mod.hpp"

namespace veldo::test_support {

// A point (x : z); z = 0 is the point at infinity.
struct XZ {
  std::uint64_t x;
  std::uint64_t z;
};

// x-only arithmetic on y^2 = x^3 + A x^2 + x modulo a prime q.
struct ReferenceCurve {
  std::uint64_t q;
  std::uint64_t a24;  // (A + 2) / 4

  std::uint64_t mul(std::uint64_t a, std::uint64_t b) const { return reference_mul_mod(a, b, q); }
  std::uint64_t add(std::uint64_t a, std::uint64_t b) const {
    return static_cast<std::uint64_t>((static_cast<uint128>(a) + b) % q);
  }
  std::uint64_t sub(std::uint64_t a, std::uint64_t b) const { return add(a, q - b); }

  // Whether two finite points have the same x, that is, are R and +-R.
  bool same_x(XZ p, XZ r) const { return mul(p.x, r.z) == mul(r.x, p.z); }

  XZ doubled(XZ p) const {
    const std::uint64_t s = mul(add(p.x, p.z), add(p.x, p.z));
    const std::uint64_t d = mul(sub(p.x, p.z), sub(p.x, p.z));
    const std::uint64_t t = sub(s, d);
    return {mul(s, d), mul(t, add(d, mul(a24, t)))};
  }
  // P + Q from P - Q (or P - Q from P + Q).
  XZ sum(XZ p, XZ q_point, XZ difference) const {
    const std::uint64_t u = mul(sub(p.x, p.z), add(q_point.x, q_point.z));
    const std::uint64_t v = mul(add(p.x, p.z), sub(q_point.x, q_point.z));
    return {mul(difference.z, mul(add(u, v), add(u, v))),
            mul(difference.x, mul(sub(u, v), sub(u, v)))};
  }
  // kP by the Montgomery ladder, k >= 1. Its two points differ by P
  // throughout, so it passes through the point at infinity correctly:
  // kP is the point at infinity exactly when its z is 0.
  XZ times(XZ p, std::uint64_t k) const {
    XZ r0 = p;
    XZ r1 = doubled(p);
    for (int i = static_cast<int>(std::bit_width(k)) - 2; i >= 0; --i) {
      if ((k >> i) & 1) {
        r0 = sum(r1, r0, p);
        r1 = doubled(r1);
      } else {
        r1 = sum(r1, r0, p);
        r0 = doubled(r0);
      }
    }
    return r0;
  }
};

// The number of points of B y^2 = x^3 + A x^2 + x over the field of p
// elements, for the B whose curve holds the point with x = x0: p + 1 plus
// chi(B) times the sum of chi(x^3 + A x^2 + x), with chi the quadratic
// character, and chi(B) = chi(x0^3 + A x0^2 + x0). Returns 0 when x0 is a
// point of order 2, where that character says nothing. O(p) time and
// memory: for primes of up to 16 bits or so.
inline std::uint64_t points_on_curve_through(std::uint64_t a, std::uint64_t x0, std::uint64_t p) {
  std::vector<int> chi(p, -1);
  chi[0] = 0;
  for (std::uint64_t y = 1; y < p; ++y) chi[reference_mul_mod(y, y, p)] = 1;
  const auto f = [&](std::uint64_t x) {
    const std::uint64_t x2 = reference_mul_mod(x, x, p);
    return (reference_mul_mod(x2, x, p) + reference_mul_mod(a, x2, p) + x) % p;
  };
  if (chi[f(x0)] == 0) return 0;
  std::int64_t sum = 0;
  for (std::uint64_t x = 0; x < p; ++x) sum += chi[f(x)];
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(p + 1) + chi[f(x0)] * sum);
}

}  // namespace veldo::test_support
