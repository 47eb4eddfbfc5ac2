#include "factoring/ecm.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "factoring/batch_inverse.hpp"
#include "factoring/ecm_residues.hpp"
#include "factoring/gcd.hpp"
#include "factoring/montgomery.hpp"
#include "factoring/stage_one_chain.hpp"
#include "factoring/stage_two_table.hpp"
#include "factoring/twelve_torsion.hpp"

namespace veldo {
namespace {

// L curves run side by side in lockstep, one value of each in Lanes<L>:
// every step of the method is the same for every curve, only the numbers
// differ, so one pass of the code carries all of them, and the products of
// different curves, which depend on nothing of each other, fill the
// multiplier while each one waits on its last.
template <std::size_t L>
using Lanes = std::array<std::uint64_t, L>;

// The largest stage 2 of the bounds below: D = 210, whose chain of baby
// and giant steps for B2 = 8000 uses 77 slots.
constexpr std::size_t kMaxStageSlots = 80;

// One choice of bounds, as the tables that the curves read: the stage 1
// chain of B1, and the chain of stage 2's points and its pairs for D and
// B2. The method is written once over this, so that its code does not
// grow with the number of bounds.
struct EcmBounds {
  const ChainStep* chain;
  std::size_t chain_steps;
  std::uint8_t chain_result;
  const ChainStep* stage_two;
  std::size_t stage_two_steps;
  std::size_t point_count;  // the points compared, in slots [0, point_count)
  const StagePair* pairs;
  std::size_t pair_count;
};

template <std::uint64_t B1, std::uint64_t B2, std::uint64_t D, std::uint64_t Boost>
struct BoundsTables {
  static constexpr auto kChain = make_stage_one_chain<B1, Boost>();
  using StageTwo = StageTwoTable<B1, B2, D>;
  static_assert(StageTwo::kSlots <= kMaxStageSlots);
  static constexpr EcmBounds kBounds = {kChain.steps.data(),     kChain.steps.size(),
                                        kChain.result,           StageTwo::kSteps.data(),
                                        StageTwo::kSteps.size(), StageTwo::kPointCount,
                                        StageTwo::kPairs.data(), StageTwo::kPairCount};
};

// Bounds for factors of about 32 bits. The median number is split in the
// second round, and the cheapest round that still splits more than half
// the numbers within two gives the lowest median. The powers of the
// primes up to 13 go up to 4 B1: the group orders are multiples of 12 and
// divisible by higher powers of the smallest primes far more often than
// random numbers, so those bits buy more successes per product than a
// larger B1 would.
constexpr const EcmBounds& kLargeBounds = BoundsTables<130, 8000, 210, 4>::kBounds;

// Bounds for n below 2^58, chosen by the size of n, since the factor to
// find is at most n^(1/2) and each bound is cheapest for factors of about
// that size. D is the largest of 42, 66 and 90 with D / 2 <= B1: a larger
// D has more baby steps but fewer giant ones, and at these B2 the points
// of stage 2 are fewest for the largest D allowed.
constexpr const EcmBounds& kBounds40 = BoundsTables<27, 400, 42, 1>::kBounds;
constexpr const EcmBounds& kBounds44 = BoundsTables<40, 1000, 66, 1>::kBounds;
constexpr const EcmBounds& kBounds48 = BoundsTables<60, 1500, 90, 1>::kBounds;
constexpr const EcmBounds& kBounds52 = BoundsTables<70, 1750, 90, 1>::kBounds;
constexpr const EcmBounds& kBounds58 = BoundsTables<100, 2500, 90, 1>::kBounds;

// The factor of a random n is often far below n^(1/2), and one curve of
// smaller bounds finds it for less than a round of larger ones costs. Up
// to 2^58, where such a factor is mostly of 10 to 24 bits, the cheapest
// curve gives the lowest median: random numbers whose cofactor of 41 to
// 48 bits held a prime of 2^10 to 2^18 took 1.8 to 2.3 times as long as
// a peer's first call when they went straight to rounds of two curves
// (doc/performance.md).
// Above 2^58 the curve must still split more than half the products of a
// prime near 2^20 and one near 2^42, so that the median such number needs
// no round of large curves.
constexpr const EcmBounds& kFirstBounds58 = BoundsTables<20, 500, 30, 1>::kBounds;
constexpr const EcmBounds& kFirstBoundsAbove58 = kBounds52;

// One point in x and z only on each curve; (x : z) with z = 0 mod p is the
// point at infinity mod p.
//
// The point operations below are always inlined into the loops that call
// them: out of line, their points pass through memory once more and each
// step costs about half as much again.
template <std::size_t L>
struct Points {
  Lanes<L> x;
  Lanes<L> z;
};

// P + Q from P, Q and P - Q (Montgomery's differential addition).
template <std::size_t L, typename F>
[[gnu::always_inline]] inline Points<L> add(const F& f, const Points<L>& p, const Points<L>& q,
                                            const Points<L>& difference) {
  Points<L> r{};
  for (std::size_t l = 0; l < L; ++l) {
    const std::uint64_t u = f.mul(f.lazy_sub(p.x[l], p.z[l]), f.factor_add(q.x[l], q.z[l]));
    const std::uint64_t v = f.mul(f.lazy_add(p.x[l], p.z[l]), f.factor_sub(q.x[l], q.z[l]));
    r.x[l] = f.mul(difference.z[l], f.square(f.factor_add(u, v)));
    r.z[l] = f.mul(difference.x[l], f.square(f.factor_sub(u, v)));
  }
  return r;
}

// 2P: x = (x+z)^2 (x-z)^2, z = 4xz ((x-z)^2 + (A+2)/4 * 4xz), with (A+2)/4
// of each curve in `a24`.
template <std::size_t L, typename F>
[[gnu::always_inline]] inline Points<L> doubled(const F& f, const Lanes<L>& a24,
                                                const Points<L>& p) {
  Points<L> r{};
  for (std::size_t l = 0; l < L; ++l) {
    const std::uint64_t sum_sq = f.square(f.factor_add(p.x[l], p.z[l]));
    const std::uint64_t diff_sq = f.square(f.factor_sub(p.x[l], p.z[l]));
    const std::uint64_t four_xz = f.factor_sub(sum_sq, diff_sq);
    r.x[l] = f.mul(sum_sq, diff_sq);
    r.z[l] = f.mul(f.lazy_add(diff_sq, f.mul(a24[l], four_xz)), four_xz);
  }
  return r;
}

// The steps of a chain, read one by one from its table, on the points in
// `slots`: every curve takes the same steps, in lockstep. One loop serves
// both stages and every choice of bounds, so that the code a run touches
// is a few hundred bytes whatever the bounds; the slots live in memory,
// where each step reads its operands from the first level of the cache.
template <std::size_t L, typename F>
[[gnu::noinline, gnu::hot]] void run_steps(const F& f, const Lanes<L>& a24, const ChainStep* steps,
                                           std::size_t count, Points<L>* slots) {
  for (std::size_t i = 0; i < count; ++i) {
    const ChainStep step = steps[i];
    slots[step.to] = step.doubling ? doubled(f, a24, slots[step.x])
                                   : add(f, slots[step.x], slots[step.y], slots[step.difference]);
  }
}

// kP for P = (x : 1) on each curve by the bounds' Lucas chain.
template <std::size_t L, typename F>
Points<L> stage1(const F& f, const Lanes<L>& a24, const Lanes<L>& x, const EcmBounds& bounds) {
  std::array<Points<L>, kChainSlots> slots{};
  slots[0].x = x;
  slots[0].z.fill(f.one);
  run_steps(f, a24, bounds.chain, bounds.chain_steps, slots.data());
  return slots[bounds.chain_result];
}

// What one round of curves found: a proper factor, or nothing.
constexpr std::uint64_t kNothing = 1;

// gcd(product, n) for the product of the values of all curves, falling back
// to each curve's own value when together they hold every prime of n (one
// curve found p, another q). Returns a proper factor or kNothing.
template <std::size_t L, typename F>
[[gnu::hot]] std::uint64_t factor_of_values(std::uint64_t n, const F& f, const Lanes<L>& values) {
  std::uint64_t all = values[0];
  for (std::size_t l = 1; l < L; ++l) all = f.mul(all, values[l]);
  // A product in Montgomery form is the plain one times R, prime to n.
  const std::uint64_t g = binary_gcd(all, n);
  if (g != n) return g;
  for (const std::uint64_t v : values) {
    const std::uint64_t h = binary_gcd(v, n);
    if (h != 1 && h != n) return h;
  }
  return kNothing;
}

// The curves of the seed that `seed` holds and the L - 1 after it, one a
// lane, `seed` moved on past them; all the denominators are inverted at
// once. Returns 1 when the curves are ready, otherwise the gcd with n of a
// denominator that has none.
template <std::size_t L, typename F>
std::uint64_t twelve_torsion_curves(const F& f, std::uint64_t r_cubed, CurveSeed& seed,
                                    Lanes<L>& a24, Lanes<L>& x) {
  std::array<CurveFractions, L> curves{};
  for (std::size_t l = 0; l < L; ++l) {
    curves[l] = twelve_torsion_curve(f, seed);
    seed = next_seed(f, seed);
  }
  // 1 / (both denominators) gives both quotients.
  Lanes<L> inverse{};
  for (std::size_t l = 0; l < L; ++l) {
    inverse[l] = f.mul(curves[l].a24_denominator, curves[l].x_denominator);
  }
  const std::uint64_t g = invert_all<1>(f, r_cubed, inverse);
  if (g != 1) return g;
  for (std::size_t l = 0; l < L; ++l) {
    const CurveFractions& c = curves[l];
    a24[l] = f.mul(f.mul(c.a24_numerator, c.x_denominator), inverse[l]);
    x[l] = f.mul(f.mul(c.x_numerator, c.a24_denominator), inverse[l]);
  }
  return 1;
}

// The slots of stage 2: its points in [0, point_count), then the points
// that only lead to them.
template <std::size_t L>
using StagePoints = std::array<Points<L>, kMaxStageSlots>;

// The x coordinates of stage 2's points, point by point with the curves
// of each side by side.
template <std::size_t L>
using StageValues = std::array<std::uint64_t, kMaxStageSlots * L>;

// x / z of every point of every curve, from one inversion of all the z at
// once; the chains of the inversion are two a curve. The inversion's
// running products are kept in `x` itself, each place taking its
// quotient once the walk back has passed it, so that stage 2 holds no
// third array: a first call's stack reaches a page less often. Returns
// true when every z was invertible; otherwise false, with a proper factor
// or kNothing in `found`: the z of Q itself is among them, so a curve
// whose stage 1 reached the point at infinity mod p makes the inversion
// fail with p.
template <std::size_t L, typename F>
bool normalize(std::uint64_t n, const F& f, std::uint64_t r_cubed, const StagePoints<L>& points,
               std::size_t count, StageValues<L>& x, std::uint64_t& found) {
  const auto z = [&points](std::size_t k) { return points[k / L].z[k % L]; };
  const auto quotient = [&](std::size_t k, std::uint64_t inverse) {
    x[k] = f.mul(points[k / L].x[k % L], inverse);
  };
  if (invert_each<2 * L>(f, r_cubed, count * L, x.data(), z, quotient) != 1) {
    // Which curve failed, and whether another found the other primes of
    // n, is in the product of each curve's own z.
    Lanes<L> products{};
    for (std::size_t l = 0; l < L; ++l) {
      products[l] = points[0].z[l];
      for (std::size_t i = 1; i < count; ++i) products[l] = f.mul(products[l], points[i].z[l]);
    }
    found = factor_of_values(n, f, products);
    return false;
  }
  return true;
}

// The product over the chosen pairs (m, j) of x(m D Q) - x(j Q) on each
// curve, one subtraction and one product a pair, and its gcd with n.
// Four running products a curve, so that consecutive pairs overlap rather
// than wait on one chain of products. Returns a proper factor or kNothing.
template <std::size_t L, typename F>
std::uint64_t pair_products(std::uint64_t n, const F& f, const StageValues<L>& x,
                            const EcmBounds& bounds) {
  constexpr std::size_t kChains = 4;
  std::array<Lanes<L>, kChains> acc{};
  for (Lanes<L>& a : acc) a.fill(f.one);
  const auto accumulate = [&](Lanes<L>& a, StagePair pair) {
    const std::uint64_t* giant = x.data() + pair.giant * L;
    const std::uint64_t* baby = x.data() + pair.baby * L;
    for (std::size_t l = 0; l < L; ++l) a[l] = f.mul(f.lazy_sub(giant[l], baby[l]), a[l]);
  };
  std::size_t k = 0;
  for (; k + kChains <= bounds.pair_count; k += kChains) {
    for (std::size_t c = 0; c < kChains; ++c) accumulate(acc[c], bounds.pairs[k + c]);
  }
  // Fewer than kChains pairs are left.
  for (std::size_t c = 0; k + c < bounds.pair_count; ++c) accumulate(acc[c], bounds.pairs[k + c]);
  Lanes<L> all{};
  for (std::size_t l = 0; l < L; ++l) {
    all[l] = f.mul(f.mul(acc[0][l], acc[1][l]), f.mul(acc[2][l], acc[3][l]));
  }
  return factor_of_values(n, f, all);
}

// Stage 2 from Q = kP on each curve: every baby and giant step brought to
// z = 1 by one shared inversion, so that each pair then costs one
// subtraction and one product. Returns a proper factor or kNothing.
// Out of line: inlined, its 2 KiB of points for one curve stayed in the
// caller's frame under the call of the two-curve stage 2, and a first
// call's stack went a page deeper.
template <std::size_t L, typename F>
[[gnu::noinline, gnu::hot]] std::uint64_t stage2(std::uint64_t n, const F& f, std::uint64_t r_cubed,
                                                 const Lanes<L>& a24, const Points<L>& q,
                                                 const EcmBounds& bounds) {
  StagePoints<L> points;  // only the slots the chain writes are read
  points[0] = q;
  run_steps(f, a24, bounds.stage_two, bounds.stage_two_steps, points.data());
  StageValues<L> x;
  std::uint64_t found = kNothing;
  if (!normalize<L>(n, f, r_cubed, points, bounds.point_count, x, found)) return found;
  return pair_products<L>(n, f, x, bounds);
}

// Rounds of L curves each, up to `rounds` of them, on the curves that
// `seed` and the seeds after it give. Returns the first proper factor
// found.
template <std::size_t L, typename F>
bool try_curves(const F& f, std::uint64_t r_cubed, CurveSeed& seed, int rounds,
                const EcmBounds& bounds, std::uint64_t& factor) {
  for (int r = 0; r < rounds; ++r) {
    Lanes<L> a24{};
    Lanes<L> x{};
    std::uint64_t g = twelve_torsion_curves(f, r_cubed, seed, a24, x);
    if (g == 1) {
      const Points<L> q = stage1(f, a24, x, bounds);
      g = stage2(f.n, f, r_cubed, a24, q, bounds);
    }
    if (g != kNothing && g != f.n) {
      factor = g;
      return true;
    }
  }
  return false;
}

// The first curve runs alone: it is there for the moderate factors of
// random numbers, which it finds at once more often than not, and a second
// curve beside it would be paid for every time. The large curves, of
// which a number with two 32-bit factors needs several, run two by two.
constexpr std::size_t kLargeLanes = 2;

// One curve with the bounds `first`, unless it is null, then rounds of two
// curves with `bounds`, `curves` curves in all.
template <typename F>
bool run_curves(const F& f, int curves, const EcmBounds* first, const EcmBounds& bounds,
                std::uint64_t& factor) {
  const std::uint64_t r_cubed = f.square(f.m.r_squared);  // R^4 / R
  CurveSeed seed = first_seed(f);
  int first_curves = 0;
  if (first != nullptr) {
    first_curves = 1;
    if (try_curves<1>(f, r_cubed, seed, 1, *first, factor)) return true;
  }
  const int rounds = (curves - first_curves) / static_cast<int>(kLargeLanes);
  assert(rounds >= 1);
  return try_curves<kLargeLanes>(f, r_cubed, seed, rounds, bounds, factor);
}

}  // namespace

[[gnu::hot]] bool ecm_find_factor(std::uint64_t n, int curves, std::uint64_t& factor) {
  assert(n % 2 == 1 && n >= 9 && n < (std::uint64_t{1} << 63));
  const Montgomery m = make_montgomery(n);
  const int bits = static_cast<int>(std::bit_width(n));
  // The laziest residues that n allows (ecm_residues.hpp); all bounds but
  // the largest serve only n below 2^58.
  if (n >= LazyResidues::kBound) {
    return run_curves(ReducedResidues(m), curves, &kFirstBoundsAbove58, kLargeBounds, factor);
  }
  if (n >= LazierResidues::kBound) {
    return run_curves(LazyResidues(m), curves, &kFirstBoundsAbove58, kLargeBounds, factor);
  }
  const LazierResidues lazy(m);
  const EcmBounds* first = bits <= 40   ? nullptr
                           : bits <= 58 ? &kFirstBounds58
                                        : &kFirstBoundsAbove58;
  const EcmBounds* bounds = &kLargeBounds;
  if (bits <= 40) {
    bounds = &kBounds40;
  } else if (bits <= 44) {
    bounds = &kBounds44;
  } else if (bits <= 48) {
    bounds = &kBounds48;
  } else if (bits <= 52) {
    bounds = &kBounds52;
  } else if (bits <= 58) {
    bounds = &kBounds58;
  }
  return run_curves(lazy, curves, first, *bounds, factor);
}

}  // namespace veldo
