#include "factoring/ecm.hpp"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "factoring/gcd.hpp"
#include "factoring/montgomery.hpp"
#include "factoring/small_primes.hpp"
#include "factoring/uint128.hpp"

namespace veldo {
namespace {

// Stage 2 giant step: 60 = 2^2 * 3 * 5, with the 8 baby steps j < 30 prime
// to 60; every prime q > 5 is m * 60 +- j for exactly one such pair (m, j).
constexpr std::uint64_t kGiant = 60;
constexpr std::array<std::uint64_t, 8> kBabies = {1, 7, 11, 13, 17, 19, 23, 29};

// The stage 1 multiplier: the product of p^e <= B1 over the primes p <= B1,
// as little-endian 64-bit limbs.
constexpr std::size_t kScalarLimbs = 5;
struct Scalar {
  std::array<std::uint64_t, kScalarLimbs> limbs;
  int bits;
  bool fits;  // false when the product overflowed kScalarLimbs limbs
};

constexpr Scalar make_stage1_scalar(std::uint64_t b1) {
  Scalar s{};
  s.limbs[0] = 1;
  s.fits = true;
  for (std::uint64_t p = 2; p <= b1; ++p) {
    if (!is_small_prime(p)) continue;
    std::uint64_t power = p;
    while (power * p <= b1) power *= p;
    std::uint64_t carry = 0;
    for (std::uint64_t& limb : s.limbs) {
      const uint128 t = static_cast<uint128>(limb) * power + carry;
      limb = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    s.fits = s.fits && carry == 0;
  }
  for (int i = static_cast<int>(kScalarLimbs) * 64 - 1; i >= 0; --i) {
    if ((s.limbs[static_cast<std::size_t>(i) / 64] >> (i % 64)) & 1) {
      s.bits = i + 1;
      break;
    }
  }
  return s;
}

// The stage 2 pairs (m, i): m * 60 + j_i or m * 60 - j_i is a prime in
// (B1, B2]. A list rather than a mask per giant step, so that the loop over
// them has no branch that depends on where the primes fall.
struct StagePair {
  std::uint8_t giant;
  std::uint8_t baby;
};

constexpr bool is_stage2_pair(std::uint64_t b1, std::uint64_t b2, std::size_t m, std::size_t i) {
  const std::uint64_t up = m * kGiant + kBabies[i];
  const std::uint64_t down = m * kGiant - kBabies[i];
  return (up > b1 && up <= b2 && is_small_prime(up)) ||
         (down > b1 && down <= b2 && is_small_prime(down));
}

// Everything that one choice of bounds fixes, computed at compile time.
template <std::uint64_t B1, std::uint64_t B2>
struct Bounds {
  static constexpr Scalar kStage1 = make_stage1_scalar(B1);
  static_assert(kStage1.fits, "the stage 1 scalar needs more limbs");
  static constexpr std::size_t kGiantSteps = (B2 + kGiant / 2) / kGiant + 1;
  static_assert(kGiantSteps < 256, "giant step indices are held in 8 bits");

  static constexpr std::size_t count_pairs() {
    std::size_t count = 0;
    for (std::size_t m = 1; m < kGiantSteps; ++m) {
      for (std::size_t i = 0; i < kBabies.size(); ++i) count += is_stage2_pair(B1, B2, m, i);
    }
    return count;
  }
  static constexpr std::size_t kPairCount = count_pairs();

  static constexpr std::array<StagePair, kPairCount> make_pairs() {
    std::array<StagePair, kPairCount> pairs{};
    std::size_t k = 0;
    for (std::size_t m = 1; m < kGiantSteps; ++m) {
      for (std::size_t i = 0; i < kBabies.size(); ++i) {
        if (is_stage2_pair(B1, B2, m, i)) {
          pairs[k++] = {static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(i)};
        }
      }
    }
    return pairs;
  }
  static constexpr std::array<StagePair, kPairCount> kPairs = make_pairs();
};

// Bounds for factors of about 32 bits, found by measurement on products of
// two primes near 2^31.5 (B1 from 50 to 300, B2 from 15 B1 to 60 B1): the
// median time is flat within noise for B1 from 175 to 250 with B2 near
// 30 B1, and grows on either side.
using LargeBounds = Bounds<200, 6000>;

// Bounds for factors up to about 24 bits, at about a quarter of the
// products of a large curve: a few of these first find the moderate factors
// that random numbers often have, cheaper than the large curves would.
using SmallBounds = Bounds<50, 1250>;

// A point in x and z only; (x : z) with z = 0 mod p is the point at
// infinity mod p.
struct Point {
  std::uint64_t x;
  std::uint64_t z;
};

// The curve constant (A + 2) / 4, in Montgomery form.
struct Curve {
  std::uint64_t a24;
};

// P + Q from P, Q and P - Q (Montgomery's differential addition).
inline Point add(const Montgomery& m, Point p, Point q, Point difference) {
  const std::uint64_t u = mont_mul(m, mont_sub(m, p.x, p.z), mont_add(m, q.x, q.z));
  const std::uint64_t v = mont_mul(m, mont_add(m, p.x, p.z), mont_sub(m, q.x, q.z));
  return {mont_mul(m, difference.z, mont_square(m, mont_add(m, u, v))),
          mont_mul(m, difference.x, mont_square(m, mont_sub(m, u, v)))};
}

// The same with P - Q = (x : 1), one product fewer.
inline Point add_unit_difference(const Montgomery& m, Point p, Point q,
                                 std::uint64_t difference_x) {
  const std::uint64_t u = mont_mul(m, mont_sub(m, p.x, p.z), mont_add(m, q.x, q.z));
  const std::uint64_t v = mont_mul(m, mont_add(m, p.x, p.z), mont_sub(m, q.x, q.z));
  return {mont_square(m, mont_add(m, u, v)),
          mont_mul(m, difference_x, mont_square(m, mont_sub(m, u, v)))};
}

// 2P: x = (x+z)^2 (x-z)^2, z = 4xz ((x-z)^2 + (A+2)/4 * 4xz).
inline Point doubled(const Montgomery& m, const Curve& curve, Point p) {
  const std::uint64_t sum_sq = mont_square(m, mont_add(m, p.x, p.z));
  const std::uint64_t diff_sq = mont_square(m, mont_sub(m, p.x, p.z));
  const std::uint64_t four_xz = mont_sub(m, sum_sq, diff_sq);
  return {mont_mul(m, sum_sq, diff_sq),
          mont_mul(m, four_xz, mont_add(m, diff_sq, mont_mul(m, curve.a24, four_xz)))};
}

// kP for P = (x : 1) by the Montgomery ladder, which keeps R1 - R0 = P
// throughout. Precondition: k >= 1.
template <typename BitAt>
Point ladder(const Montgomery& m, const Curve& curve, std::uint64_t x, int bits, BitAt bit_at) {
  const Point p = {x, m.one};
  Point r0 = p;
  Point r1 = doubled(m, curve, p);
  for (int i = bits - 2; i >= 0; --i) {
    if (bit_at(i)) {
      r0 = add_unit_difference(m, r1, r0, x);
      r1 = doubled(m, curve, r1);
    } else {
      r1 = add_unit_difference(m, r1, r0, x);
      r0 = doubled(m, curve, r0);
    }
  }
  return r0;
}

// Suyama's curve for sigma: u = sigma^2 - 5, v = 4 sigma, start point
// x = u^3 / v^3, (A + 2)/4 = (v - u)^3 (3u + v) / (16 u^3 v). Both
// denominators are inverted with one inverse of their product. Returns the
// gcd of that product with n: 1 when the curve is ready, a factor of n or
// n itself otherwise.
std::uint64_t suyama_curve(const Montgomery& m, std::uint64_t sigma, Curve& curve,
                           std::uint64_t& x) {
  const std::uint64_t u = to_montgomery(m, (sigma * sigma - 5) % m.n);
  const std::uint64_t v = to_montgomery(m, (4 * sigma) % m.n);
  const std::uint64_t u3 = mont_mul(m, mont_square(m, u), u);
  const std::uint64_t v3 = mont_mul(m, mont_square(m, v), v);
  const std::uint64_t v_minus_u = mont_sub(m, v, u);
  const std::uint64_t three_u_plus_v = mont_add(m, mont_add(m, mont_add(m, u, u), u), v);
  const std::uint64_t a24_numerator =
      mont_mul(m, mont_mul(m, mont_square(m, v_minus_u), v_minus_u), three_u_plus_v);
  const std::uint64_t sixteen = to_montgomery(m, 16 % m.n);
  const std::uint64_t a24_denominator = mont_mul(m, mont_mul(m, sixteen, u3), v);
  std::uint64_t inverse = 0;
  const std::uint64_t g =
      extended_gcd(from_montgomery(m, mont_mul(m, a24_denominator, v3)), m.n, inverse);
  if (g != 1) return g;
  const std::uint64_t inverse_mont = to_montgomery(m, inverse);
  curve.a24 = mont_mul(m, mont_mul(m, a24_numerator, v3), inverse_mont);
  x = mont_mul(m, mont_mul(m, u3, a24_denominator), inverse_mont);
  return 1;
}

// Stage 2 from Q = kP: the product over the chosen pairs (m, j) of
// x(G) z(B) - x(B) z(G) with G = m * 60 Q and B = j Q. All baby and giant
// steps are first brought to z = 1 with one shared inverse (Montgomery's
// batch trick: three products a point), so that each pair then costs one
// subtraction and one product. Should the shared inverse not exist, the
// product of all z, which then shares a factor with n, is returned instead.
template <typename B>
std::uint64_t stage2(const Montgomery& m, const Curve& curve, Point q) {
  constexpr std::size_t kBabyCount = kBabies.size();
  constexpr std::size_t kGiantSteps = B::kGiantSteps;
  constexpr std::size_t kPairCount = B::kPairCount;
  constexpr std::size_t kPoints = kBabyCount + kGiantSteps - 1;
  // Points to normalize: babies at [0, 8), giant m at 8 + m - 1.
  std::array<Point, kPoints> points{};

  // Odd multiples jQ, j = 1, 3, ..., 31, from (j + 2)Q = jQ + 2Q with
  // difference (j - 2)Q (x(-R) = x(R), so j = 1 uses Q itself).
  std::array<Point, kGiant / 4 + 1> odd{};
  const Point q2 = doubled(m, curve, q);
  odd[0] = q;
  odd[1] = add(m, q2, q, q);
  for (std::size_t i = 2; i < odd.size(); ++i) odd[i] = add(m, odd[i - 1], q2, odd[i - 2]);
  for (std::size_t i = 0; i < kBabyCount; ++i) points[i] = odd[kBabies[i] / 2];

  // 60Q = 31Q + 29Q, whose difference is 2Q; then (g + 1) 60Q = g 60Q + 60Q
  // with difference (g - 1) 60Q, after 2 * 60Q by doubling.
  const Point step = add(m, odd[15], odd[14], q2);
  points[kBabyCount] = step;
  points[kBabyCount + 1] = doubled(m, curve, step);
  for (std::size_t g = 3; g < kGiantSteps; ++g) {
    points[kBabyCount + g - 1] =
        add(m, points[kBabyCount + g - 2], step, points[kBabyCount + g - 3]);
  }

  // prefix[i] = z_0 ... z_i.
  std::array<std::uint64_t, kPoints> prefix{};
  prefix[0] = points[0].z;
  for (std::size_t i = 1; i < kPoints; ++i) prefix[i] = mont_mul(m, prefix[i - 1], points[i].z);
  std::uint64_t inverse = 0;
  if (extended_gcd(from_montgomery(m, prefix[kPoints - 1]), m.n, inverse) != 1) {
    return prefix[kPoints - 1];
  }
  // prefix holds (z_0 ... z_last) R, whose plain value was inverted.
  std::uint64_t running = to_montgomery(m, inverse);
  std::array<std::uint64_t, kPoints> x{};
  for (std::size_t i = kPoints - 1; i > 0; --i) {
    // running = (z_0 ... z_i)^-1, so running * prefix[i - 1] = z_i^-1.
    x[i] = mont_mul(m, points[i].x, mont_mul(m, running, prefix[i - 1]));
    running = mont_mul(m, running, points[i].z);
  }
  x[0] = mont_mul(m, points[0].x, running);

  // Two running products, so that consecutive pairs overlap rather than
  // wait on one chain of products.
  std::uint64_t even = m.one;
  std::uint64_t odd_product = m.one;
  std::size_t k = 0;
  for (; k + 1 < kPairCount; k += 2) {
    const StagePair a = B::kPairs[k];
    const StagePair b = B::kPairs[k + 1];
    even = mont_mul(m, even, mont_sub(m, x[kBabyCount + a.giant - 1], x[a.baby]));
    odd_product = mont_mul(m, odd_product, mont_sub(m, x[kBabyCount + b.giant - 1], x[b.baby]));
  }
  if (k < kPairCount) {
    const StagePair a = B::kPairs[k];
    even = mont_mul(m, even, mont_sub(m, x[kBabyCount + a.giant - 1], x[a.baby]));
  }
  return mont_mul(m, even, odd_product);
}

// Curves sigma = first_sigma, first_sigma + 1, ... with bounds B, up to
// `curves` of them. Returns the first proper factor found.
template <typename B>
bool try_curves(const Montgomery& m, std::uint64_t first_sigma, int curves, std::uint64_t& factor) {
  for (int c = 0; c < curves; ++c) {
    Curve curve{};
    std::uint64_t x = 0;
    std::uint64_t g = suyama_curve(m, first_sigma + static_cast<std::uint64_t>(c), curve, x);
    if (g == 1) {
      const Point q = ladder(m, curve, x, B::kStage1.bits, [](int i) {
        return ((B::kStage1.limbs[static_cast<std::size_t>(i) / 64] >> (i % 64)) & 1) != 0;
      });
      g = binary_gcd(q.z, m.n);
      if (g == 1) g = binary_gcd(stage2<B>(m, curve, q), m.n);
    }
    if (g != 1 && g != m.n) {
      factor = g;
      return true;
    }
  }
  return false;
}

// Small curves tried before the large ones.
constexpr int kSmallCurves = 3;

}  // namespace

bool ecm_find_factor(std::uint64_t n, int curves, std::uint64_t& factor) {
  assert(n % 2 == 1 && n >= 9 && n < (std::uint64_t{1} << 63));
  assert(curves > kSmallCurves);  // at least one curve with the large bounds
  const Montgomery m = make_montgomery(n);
  // Suyama's curve is singular for sigma in {0, +-1, +-3, +-5, +-5/3};
  // starting at 6 avoids them all.
  return try_curves<SmallBounds>(m, 6, kSmallCurves, factor) ||
         try_curves<LargeBounds>(m, 6 + kSmallCurves, curves - kSmallCurves, factor);
}

}  // namespace veldo
