#include "decomposition/ecm.hpp"

#include <array>
#include <cassert>
#include <cstddef>

#include "decomposition/binary_gcd.hpp"
#include "decomposition/montgomery.hpp"

namespace veldo {
namespace {

// Stage bounds for factors of about 32 bits, found by measurement on
// products of two primes near 2^31.5: larger bounds make each curve dearer
// by more than they raise its chance.
constexpr std::uint64_t kB1 = 85;
constexpr std::uint64_t kB2 = 25 * kB1;

// Stage 2 giant step: 60 = 2^2 * 3 * 5, with the 8 baby steps j < 30 prime
// to 60; every prime q > 5 is m * 60 +- j for exactly one such pair (m, j).
constexpr std::uint64_t kGiant = 60;
constexpr std::array<std::uint64_t, 8> kBabies = {1, 7, 11, 13, 17, 19, 23, 29};
constexpr std::size_t kGiantSteps = (kB2 + kGiant / 2) / kGiant + 1;

constexpr bool is_small_prime(std::uint64_t q) {
  if (q < 2) return false;
  for (std::uint64_t d = 2; d * d <= q; ++d) {
    if (q % d == 0) return false;
  }
  return true;
}

// The stage 1 multiplier: the product of p^e <= B1 over the primes p <= B1,
// as little-endian 64-bit limbs.
constexpr std::size_t kScalarLimbs = 4;
struct Scalar {
  std::array<std::uint64_t, kScalarLimbs> limbs;
  int bits;
};

constexpr Scalar make_stage1_scalar() {
  Scalar s{};
  s.limbs[0] = 1;
  for (std::uint64_t p = 2; p <= kB1; ++p) {
    if (!is_small_prime(p)) continue;
    std::uint64_t power = p;
    while (power * p <= kB1) power *= p;
    std::uint64_t carry = 0;
    for (std::uint64_t& limb : s.limbs) {
      const uint128 t = static_cast<uint128>(limb) * power + carry;
      limb = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    if (carry != 0) throw "stage 1 scalar needs more limbs";
  }
  for (int i = static_cast<int>(kScalarLimbs) * 64 - 1; i >= 0; --i) {
    if ((s.limbs[static_cast<std::size_t>(i) / 64] >> (i % 64)) & 1) {
      s.bits = i + 1;
      break;
    }
  }
  return s;
}

constexpr Scalar kStage1 = make_stage1_scalar();

// For giant step m, bit i says whether m * 60 + j_i or m * 60 - j_i is a
// prime in (B1, B2]: only those pairs enter the stage 2 product.
constexpr std::array<std::uint8_t, kGiantSteps> make_pair_masks() {
  std::array<std::uint8_t, kGiantSteps> masks{};
  for (std::size_t m = 1; m < kGiantSteps; ++m) {
    for (std::size_t i = 0; i < kBabies.size(); ++i) {
      const std::uint64_t up = m * kGiant + kBabies[i];
      const std::uint64_t down = m * kGiant - kBabies[i];
      const bool wanted = (up > kB1 && up <= kB2 && is_small_prime(up)) ||
                          (down > kB1 && down <= kB2 && is_small_prime(down));
      if (wanted) masks[m] = static_cast<std::uint8_t>(masks[m] | (1u << i));
    }
  }
  return masks;
}

constexpr std::array<std::uint8_t, kGiantSteps> kPairMasks = make_pair_masks();

// A point in x and z only; (x : z) with z = 0 mod p is the point at
// infinity mod p.
struct Point {
  std::uint64_t x;
  std::uint64_t z;
};

// The curve constant (A + 2) / 4 as the fraction a24 / c24.
struct Curve {
  std::uint64_t a24;
  std::uint64_t c24;
};

// P + Q from P, Q and P - Q (Montgomery's differential addition).
inline Point add(const Montgomery& m, Point p, Point q, Point difference) {
  const std::uint64_t u = mont_mul(m, mont_sub(m, p.x, p.z), mont_add(m, q.x, q.z));
  const std::uint64_t v = mont_mul(m, mont_add(m, p.x, p.z), mont_sub(m, q.x, q.z));
  return {mont_mul(m, difference.z, mont_square(m, mont_add(m, u, v))),
          mont_mul(m, difference.x, mont_square(m, mont_sub(m, u, v)))};
}

// 2P: x = (x+z)^2 (x-z)^2, z = 4xz ((x-z)^2 + (A+2)/4 * 4xz), both scaled
// by c24 so that the fraction needs no inverse.
inline Point doubled(const Montgomery& m, const Curve& curve, Point p) {
  const std::uint64_t sum_sq = mont_square(m, mont_add(m, p.x, p.z));
  const std::uint64_t diff_sq = mont_square(m, mont_sub(m, p.x, p.z));
  const std::uint64_t four_xz = mont_sub(m, sum_sq, diff_sq);
  const std::uint64_t scaled = mont_mul(m, curve.c24, diff_sq);
  return {mont_mul(m, scaled, sum_sq),
          mont_mul(m, four_xz, mont_add(m, scaled, mont_mul(m, curve.a24, four_xz)))};
}

// kP by the Montgomery ladder, which keeps R1 - R0 = P throughout.
// Precondition: k >= 1.
template <typename BitAt>
Point ladder(const Montgomery& m, const Curve& curve, Point p, int bits, BitAt bit_at) {
  Point r0 = p;
  Point r1 = doubled(m, curve, p);
  for (int i = bits - 2; i >= 0; --i) {
    if (bit_at(i)) {
      r0 = add(m, r1, r0, p);
      r1 = doubled(m, curve, r1);
    } else {
      r1 = add(m, r1, r0, p);
      r0 = doubled(m, curve, r0);
    }
  }
  return r0;
}

// Suyama's curve for sigma: u = sigma^2 - 5, v = 4 sigma, start point
// (u^3 : v^3), (A + 2)/4 = (v - u)^3 (3u + v) / (16 u^3 v).
void suyama_curve(const Montgomery& m, std::uint64_t sigma, Curve& curve, Point& start) {
  const std::uint64_t u = to_montgomery(m, (sigma * sigma - 5) % m.n);
  const std::uint64_t v = to_montgomery(m, (4 * sigma) % m.n);
  const std::uint64_t u3 = mont_mul(m, mont_square(m, u), u);
  const std::uint64_t v3 = mont_mul(m, mont_square(m, v), v);
  const std::uint64_t v_minus_u = mont_sub(m, v, u);
  const std::uint64_t three_u_plus_v = mont_add(m, mont_add(m, mont_add(m, u, u), u), v);
  curve.a24 = mont_mul(m, mont_mul(m, mont_square(m, v_minus_u), v_minus_u), three_u_plus_v);
  const std::uint64_t sixteen = to_montgomery(m, 16 % m.n);
  curve.c24 = mont_mul(m, mont_mul(m, sixteen, u3), v);
  start = {u3, v3};
}

// Stage 2 from Q = kP: the product over the chosen pairs (m, j) of
// x(G) z(B) - x(B) z(G) with G = m * 60 Q and B = j Q, each factor formed as
// (xG - xB)(zG + zB) - xG zG + xB zB so that it costs one product.
std::uint64_t stage2(const Montgomery& m, const Curve& curve, Point q) {
  // Odd multiples jQ, j = 1, 3, ..., 31, from (j + 2)Q = jQ + 2Q with
  // difference (j - 2)Q (x(-R) = x(R), so j = 1 uses Q itself).
  std::array<Point, kGiant / 4 + 1> odd{};
  const Point q2 = doubled(m, curve, q);
  odd[0] = q;
  odd[1] = add(m, q2, q, q);
  for (std::size_t i = 2; i < odd.size(); ++i) odd[i] = add(m, odd[i - 1], q2, odd[i - 2]);

  std::array<std::uint64_t, kBabies.size()> baby_x{};
  std::array<std::uint64_t, kBabies.size()> baby_z{};
  std::array<std::uint64_t, kBabies.size()> baby_xz{};
  for (std::size_t i = 0; i < kBabies.size(); ++i) {
    const Point b = odd[kBabies[i] / 2];
    baby_x[i] = b.x;
    baby_z[i] = b.z;
    baby_xz[i] = mont_mul(m, b.x, b.z);
  }

  std::uint64_t product = m.one;
  auto take_pairs = [&](std::size_t g, Point giant) {
    if (kPairMasks[g] == 0) return;
    const std::uint64_t giant_xz = mont_mul(m, giant.x, giant.z);
    for (std::size_t i = 0; i < kBabies.size(); ++i) {
      if (((kPairMasks[g] >> i) & 1) == 0) continue;
      const std::uint64_t cross =
          mont_mul(m, mont_sub(m, giant.x, baby_x[i]), mont_add(m, giant.z, baby_z[i]));
      product = mont_mul(m, product, mont_add(m, mont_sub(m, cross, giant_xz), baby_xz[i]));
    }
  };

  // 60Q = 31Q + 29Q, whose difference is 2Q; then (g + 1) 60Q = g 60Q + 60Q
  // with difference (g - 1) 60Q, after 2 * 60Q by doubling.
  const Point step = add(m, odd[15], odd[14], q2);
  take_pairs(1, step);
  Point previous = step;
  Point giant = doubled(m, curve, step);
  for (std::size_t g = 2; g < kGiantSteps; ++g) {
    take_pairs(g, giant);
    const Point next = add(m, giant, step, previous);
    previous = giant;
    giant = next;
  }
  return product;
}

}  // namespace

bool ecm_find_factor(std::uint64_t n, int curves, std::uint64_t& factor) {
  assert(n % 2 == 1 && n >= 9 && n < (std::uint64_t{1} << 63));
  const Montgomery m = make_montgomery(n);
  for (int c = 0; c < curves; ++c) {
    Curve curve{};
    Point p{};
    suyama_curve(m, 6 + static_cast<std::uint64_t>(c), curve, p);
    const Point q = ladder(m, curve, p, kStage1.bits, [](int i) {
      return ((kStage1.limbs[static_cast<std::size_t>(i) / 64] >> (i % 64)) & 1) != 0;
    });
    std::uint64_t g = binary_gcd(q.z, n);
    if (g == 1) g = binary_gcd(stage2(m, curve, q), n);
    if (g != 1 && g != n) {
      factor = g;
      return true;
    }
  }
  return false;
}

}  // namespace veldo
