// ECM's split of products at each size its bounds are chosen for, against
// the primes they were made of, and a prime that only its stage 2 can
// find, chosen by the orders of the curves' points.

#include <bit>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "factoring/ecm.hpp"
#include "tests/factoring/random_prime.hpp"
#include "tests/factoring/reference_curve.hpp"
#include "tests/support/reference_pow_mod.hpp"
#include "tests/support/reference_prime.hpp"

namespace veldo {
namespace {

using test_support::points_on_curve_through;
using test_support::random_prime_in;
using test_support::reference_is_prime;
using test_support::reference_mul_mod;
using test_support::reference_pow_mod;
using test_support::ReferenceCurve;
using test_support::XZ;

TEST(Ecm, SplitsHardSemiprimes) {
  std::mt19937_64 rng(12);
  for (int i = 0; i < 50; ++i) {
    const std::uint64_t p = random_prime_in(rng, std::uint64_t{1} << 31, 3037000499);
    const std::uint64_t q = random_prime_in(rng, std::uint64_t{1} << 31, 3037000499);
    const std::uint64_t n = p * q;
    SCOPED_TRACE(n);
    std::uint64_t factor = 0;
    ASSERT_TRUE(ecm_find_factor(n, 2000, factor));
    EXPECT_TRUE(factor == p || factor == q);
  }
}

TEST(Ecm, SplitsBalancedProductsAtEachSizeOfItsBounds) {
  // Each side of every size where the bounds change (40, 44, 48, 52 and 58
  // bits), where a first curve of smaller bounds starts to go first
  // (above 40) and where each form of the residues gives way to the next
  // (above 60 and 61), with both primes of half the size of n: the factor
  // each set of bounds is chosen for.
  std::mt19937_64 rng(14);
  for (const int bits : {35, 40, 41, 44, 45, 48, 49, 52, 53, 58, 59, 60, 61, 62, 63}) {
    for (int i = 0; i < 20; ++i) {
      const int half = bits / 2;
      const std::uint64_t p =
          random_prime_in(rng, std::uint64_t{1} << (half - 1), (std::uint64_t{1} << half) - 1);
      const std::uint64_t low = ((std::uint64_t{1} << (bits - 1)) + p - 1) / p;
      const std::uint64_t q = random_prime_in(rng, low, ((std::uint64_t{1} << bits) - 1) / p);
      const std::uint64_t n = p * q;
      SCOPED_TRACE(n);
      ASSERT_EQ(std::bit_width(n), bits);
      std::uint64_t factor = 0;
      ASSERT_TRUE(ecm_find_factor(n, 400, factor));
      EXPECT_TRUE(factor == p || factor == q);
    }
  }
}

TEST(Ecm, SplitsProductsWhoseFactorsDifferInSize) {
  // The first curve's moderate factors, below 2^48, below 2^58 and above,
  // the large curves' 32-bit ones, and three primes at once, where any
  // proper divisor will do.
  struct Case {
    int bits[3];
  };
  const Case cases[] = {{{12, 34, 0}}, {{14, 40, 0}}, {{14, 48, 0}}, {{20, 42, 0}},
                        {{26, 36, 0}}, {{31, 32, 0}}, {{21, 21, 20}}};
  std::mt19937_64 rng(13);
  for (const Case& c : cases) {
    for (int i = 0; i < 20; ++i) {
      std::uint64_t n = 1;
      for (const int bits : c.bits) {
        if (bits == 0) continue;
        const std::uint64_t low = std::uint64_t{1} << (bits - 1);
        n *= random_prime_in(rng, low, 2 * low - 1);
      }
      SCOPED_TRACE(n);
      std::uint64_t factor = 0;
      ASSERT_TRUE(ecm_find_factor(n, 400, factor));
      EXPECT_TRUE(factor > 1 && factor < n && n % factor == 0);
    }
  }
}

// The bounds of n below 2^40, whose round is two curves with no first
// curve before them: three curves are one round.
constexpr std::uint64_t kB1 = 27;
constexpr std::uint64_t kB2 = 400;
constexpr std::uint64_t kD = 42;
// Every multiple of Q that stage 2 forms, baby step, giant step or a
// point on the way to them, and every m D +- j it compares, is at most this.
constexpr std::uint64_t kStageTwoReach = kB2 + kD;

// Stage 1's multiplier: every prime power p^e <= B1.
std::uint64_t stage_one_multiplier(std::uint64_t b1) {
  std::uint64_t k = 1;
  for (std::uint64_t p = 2; p <= b1; ++p) {
    if (!reference_is_prime(p)) continue;
    for (std::uint64_t power = p; power <= b1; power *= p) k *= p;
  }
  return k;
}

// A point (u, v) of y^2 = x^3 - 12x with rational coordinates.
struct RationalPoint {
  std::int64_t u_numerator;
  std::uint64_t u_denominator;
  std::int64_t v_numerator;
  std::uint64_t v_denominator;
};

// The seeds of ECM's first round: 2G and 3G for G = (-2, 4).
constexpr RationalPoint kRoundSeeds[] = {{4, 1, -4, 1}, {-2, 9, -44, 27}};

// A curve and its start point modulo a prime.
struct CurveModPrime {
  ReferenceCurve curve;
  XZ start;
};

// The curve of `seed` modulo the prime ell, from the rational formulas of
// the family with a point of order 12: (A + 2) / 4 = 1024 v^2 u^6 /
// (d1 d2^3) and x = u^2 (u^2 + 12)^2 / (d1 d2), d1 = v^2 + 12 u^2,
// d2 = v^2 - 4 u^2. False when a denominator is a multiple of ell, where
// ECM's inversion of the curves finds ell before any stage, or the curve
// is singular mod ell (A = +-2).
bool curve_mod(const RationalPoint& seed, std::uint64_t ell, CurveModPrime& result) {
  const auto residue = [ell](std::int64_t numerator, std::uint64_t denominator) {
    const std::int64_t signed_ell = static_cast<std::int64_t>(ell);
    const std::uint64_t plain =
        static_cast<std::uint64_t>((numerator % signed_ell + signed_ell) % signed_ell);
    return reference_mul_mod(plain, reference_pow_mod(denominator, ell - 2, ell), ell);
  };
  const std::uint64_t u = residue(seed.u_numerator, seed.u_denominator);
  const std::uint64_t v = residue(seed.v_numerator, seed.v_denominator);
  const std::uint64_t uu = reference_mul_mod(u, u, ell);
  const std::uint64_t vv = reference_mul_mod(v, v, ell);
  const std::uint64_t d1 = (vv + 12 * uu) % ell;
  const std::uint64_t d2 = (vv + 4 * (ell - uu)) % ell;
  const std::uint64_t a24_denominator = reference_mul_mod(d1, reference_pow_mod(d2, 3, ell), ell);
  const std::uint64_t x_denominator = reference_mul_mod(d1, d2, ell);
  if (a24_denominator == 0 || x_denominator == 0) return false;
  const std::uint64_t a24 =
      reference_mul_mod(reference_mul_mod(1024 % ell, vv, ell),
                        reference_mul_mod(reference_pow_mod(u, 6, ell),
                                          reference_pow_mod(a24_denominator, ell - 2, ell), ell),
                        ell);
  const std::uint64_t u_part = (uu + 12) % ell;
  const std::uint64_t x =
      reference_mul_mod(reference_mul_mod(uu, reference_mul_mod(u_part, u_part, ell), ell),
                        reference_pow_mod(x_denominator, ell - 2, ell), ell);
  if (a24 == 0 || a24 == 1) return false;
  result = {{ell, a24}, {x, 1}};
  return true;
}

// The order of P, from a multiple N of it: each prime of N is taken out
// of it while P still goes to the point at infinity.
std::uint64_t point_order(const ReferenceCurve& curve, XZ point, std::uint64_t multiple) {
  std::uint64_t order = multiple;
  std::uint64_t rest = multiple;
  for (std::uint64_t f = 2; rest > 1; ++f) {
    if (rest % f != 0) continue;
    while (rest % f == 0) rest /= f;
    while (order % f == 0 && curve.times(point, order / f).z == 0) order /= f;
  }
  return order;
}

// The least t <= limit with tQ the point at infinity, or 0 when there is
// none: (t + 1)Q = tQ + Q, with difference (t - 1)Q.
std::uint64_t least_multiple_at_infinity(const ReferenceCurve& curve, XZ point,
                                         std::uint64_t limit) {
  if (point.z == 0) return 1;
  XZ previous = point;
  XZ current = curve.doubled(point);
  for (std::uint64_t t = 2; t <= limit; ++t) {
    if (current.z == 0) return t;
    const XZ next = curve.sum(current, point, previous);
    previous = current;
    current = next;
  }
  return 0;
}

// n = p q where only the curve of lane `lane` finds p, and only by its
// stage 2: its start point's order mod p is B1-smooth (stage 1's
// multiplier is a multiple of all of it but the prime r in (B1, B2]), the
// other curve's kP mod p has an order above every multiple stage 2 forms,
// and so have both curves' kP mod q.
struct StageTwoCase {
  std::uint64_t p;
  std::uint64_t q;
  std::size_t lane;
  std::uint64_t r;
};

TEST(Ecm, StageTwoFindsThePrimeThatOnlyItReaches) {
  const std::uint64_t k = stage_one_multiplier(kB1);
  // Two primes p for each of the two curves of the round, each with its
  // own r, the first ones from 2^12 on, and each with the largest q that
  // keeps n below 2^40 and hides q from both stages.
  constexpr std::size_t kCasesPerLane = 2;
  std::vector<StageTwoCase> cases;
  std::size_t per_lane[2] = {0, 0};
  for (std::uint64_t p = (1 << 12) + 1; p < (1 << 16) && cases.size() < 2 * kCasesPerLane; p += 2) {
    if (!reference_is_prime(p)) continue;
    CurveModPrime curves[2];
    if (!curve_mod(kRoundSeeds[0], p, curves[0]) || !curve_mod(kRoundSeeds[1], p, curves[1])) {
      continue;
    }
    std::uint64_t groups[2] = {0, 0};
    for (std::size_t l = 0; l < 2; ++l) {
      const ReferenceCurve& c = curves[l].curve;
      groups[l] = points_on_curve_through((4 * c.a24 + p - 2) % p, curves[l].start.x, p);
    }
    if (groups[0] == 0 || groups[1] == 0) continue;
    std::uint64_t orders[2] = {0, 0};
    std::uint64_t left[2] = {0, 0};  // the order of kP mod p
    for (std::size_t l = 0; l < 2; ++l) {
      const ReferenceCurve& c = curves[l].curve;
      ASSERT_EQ(0U, c.times(curves[l].start, groups[l]).z) << "p = " << p;
      orders[l] = point_order(c, curves[l].start, groups[l]);
      left[l] = orders[l] / std::gcd(orders[l], k);
    }
    for (std::size_t lane = 0; lane < 2; ++lane) {
      const std::uint64_t r = left[lane];
      if (r <= kB1 || r > kB2 || !reference_is_prime(r) || left[1 - lane] <= kStageTwoReach ||
          per_lane[lane] == kCasesPerLane) {
        continue;
      }
      // The premise in points: r is needed, kP is not the point at
      // infinity, and k r P is.
      const ReferenceCurve& finder = curves[lane].curve;
      const XZ start = curves[lane].start;
      ASSERT_NE(0U, finder.times(start, orders[lane] / r).z) << "p = " << p;
      ASSERT_NE(0U, finder.times(start, k).z) << "p = " << p;
      ASSERT_EQ(0U, finder.times(finder.times(start, k), r).z) << "p = " << p;
      for (std::uint64_t q = ((std::uint64_t{1} << 40) - 1) / p; q > p; --q) {
        if (!reference_is_prime(q)) continue;
        CurveModPrime mod_q[2];
        if (!curve_mod(kRoundSeeds[0], q, mod_q[0]) || !curve_mod(kRoundSeeds[1], q, mod_q[1])) {
          continue;
        }
        bool hidden = true;
        for (const CurveModPrime& c : mod_q) {
          const XZ kp = c.curve.times(c.start, k);
          hidden = hidden && least_multiple_at_infinity(c.curve, kp, kStageTwoReach) == 0;
        }
        if (!hidden) continue;
        cases.push_back({p, q, lane, r});
        ++per_lane[lane];
        break;
      }
    }
  }
  ASSERT_EQ(2 * kCasesPerLane, cases.size());
  for (const StageTwoCase& c : cases) {
    SCOPED_TRACE("p = " + std::to_string(c.p) + ", q = " + std::to_string(c.q) + ", curve " +
                 std::to_string(c.lane) + ", r = " + std::to_string(c.r));
    std::uint64_t factor = 0;
    EXPECT_TRUE(ecm_find_factor(c.p * c.q, 3, factor) && factor == c.p) << "found " << factor;
  }
}

}  // namespace
}  // namespace veldo
