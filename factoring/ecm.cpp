#include "factoring/ecm.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "factoring/batch_inverse.hpp"
#include "factoring/gcd.hpp"
#include "factoring/montgomery.hpp"
#include "factoring/ecm_residues.hpp"
#include "factoring/small_primes.hpp"
#include "factoring/stage_one_chain.hpp"
#include "factoring/twelve_torsion.hpp"
#include "factoring/uint128.hpp"

namespace veldo {
namespace {

// L curves run side by side in lockstep, one value of each in Lanes<L>:
// every step of the method is the same for every curve, only the numbers
// differ, so one pass of the code carries all of them, and the products of
// different curves, which depend on nothing of each other, fill the
// multiplier while each one waits on its last.
template <std::size_t L>
using Lanes = std::array<std::uint64_t, L>;

// Everything that one choice of bounds fixes, computed at compile time.
// D = 2 x odd, so that D Q is the double of the last odd multiple that the
// baby steps compute anyway.
template <std::uint64_t B1, std::uint64_t B2, std::uint64_t D, std::uint64_t Boost>
struct Bounds {
  static_assert(D % 2 == 0 && (D / 2) % 2 == 1, "D / 2 must be odd");
  static_assert(B1 >= D / 2, "every stage 2 prime must lie above the baby steps");
  static constexpr auto kChain = make_stage_one_chain<B1, Boost>();
  static constexpr std::uint64_t kGiant = D;
  static constexpr std::size_t kGiantSteps = (B2 + D / 2) / D + 1;
  static_assert(kGiantSteps >= 3, "stage 2 starts from the first three giant steps");

  static constexpr std::size_t count_babies() {
    std::size_t count = 0;
    for (std::uint64_t j = 1; j < D / 2; j += 2) count += binary_gcd(j, D) == 1;
    return count;
  }
  static constexpr std::size_t kBabyCount = count_babies();
  static constexpr std::array<std::uint8_t, kBabyCount> make_babies() {
    std::array<std::uint8_t, kBabyCount> babies{};
    std::size_t k = 0;
    for (std::uint64_t j = 1; j < D / 2; j += 2) {
      if (binary_gcd(j, D) == 1) babies[k++] = static_cast<std::uint8_t>(j);
    }
    return babies;
  }
  static constexpr std::array<std::uint8_t, kBabyCount> kBabies = make_babies();

  static constexpr bool is_pair(std::size_t m, std::size_t i) {
    const std::uint64_t up = m * D + kBabies[i];
    const std::uint64_t down = m * D - kBabies[i];
    return (up > B1 && up <= B2 && is_small_prime(up)) ||
           (down > B1 && down <= B2 && is_small_prime(down));
  }
  static constexpr std::size_t count_pairs() {
    std::size_t count = 0;
    for (std::size_t m = 1; m < kGiantSteps; ++m) {
      for (std::size_t i = 0; i < kBabyCount; ++i) count += is_pair(m, i);
    }
    return count;
  }
  static constexpr std::size_t kPairCount = count_pairs();
};

// The stage 2 pairs (m, i): m D + j_i or m D - j_i is a prime in (B1, B2],
// for the giant step D and the baby steps j_i, the odd j < D / 2 prime to
// D: every prime q > D / 2 that shares no factor with D is m D +- j for
// exactly one such pair, and one comparison of x(m D Q) with x(j Q) covers
// both signs. A list rather than a mask per giant step, so that the loop
// over them has no branch that depends on where the primes fall. Each pair
// holds the places of its two values in the values of stage 2, stored
// point by point with the L curves of each point side by side: giant step
// m at point B::kBabyCount - 1 + m, baby step i at point i.
struct StagePair {
  std::uint16_t giant;
  std::uint16_t baby;
};

template <typename B, std::size_t L>
constexpr std::array<StagePair, B::kPairCount> make_pairs() {
  static_assert((B::kBabyCount + B::kGiantSteps) * L <= 65536, "places are held in 16 bits");
  std::array<StagePair, B::kPairCount> pairs{};
  std::size_t k = 0;
  for (std::size_t m = 1; m < B::kGiantSteps; ++m) {
    for (std::size_t i = 0; i < B::kBabyCount; ++i) {
      if (B::is_pair(m, i)) {
        pairs[k++] = {static_cast<std::uint16_t>((B::kBabyCount - 1 + m) * L),
                      static_cast<std::uint16_t>(i * L)};
      }
    }
  }
  return pairs;
}

template <typename B, std::size_t L>
constexpr std::array<StagePair, B::kPairCount> kStagePairs = make_pairs<B, L>();

// Bounds for factors of about 32 bits. The mean cost (rounds needed times
// the cost of a round) is flat over a wide range of B1 and B2; the median
// number is split in the second round, and the cheapest round that still
// splits more than half the numbers within two gives the lowest median.
// The powers of the primes up to 13 go up to 4 B1: the group orders are
// multiples of 12 and divisible by higher powers of the smallest primes
// far more often than random numbers, so those bits buy more successes
// per product than a larger B1 would (doc/performance.md has the
// measurements).
using LargeBounds = Bounds<130, 8000, 210, 4>;

// One point in x and z only on each curve; (x : z) with z = 0 mod p is the
// point at infinity mod p.
//
// The point operations below are always inlined: out of line, their
// points pass through memory and each step of stage 1 costs about half
// as much again, and whether the compiler inlines them on its own changed
// with the code around their callers.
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

// One step of a chain, its places in the slots known at compile time.
template <ChainStep Step, std::size_t L, typename F>
[[gnu::always_inline]] inline void chain_step(const F& f, const Lanes<L>& a24,
                                              std::array<Points<L>, kChainSlots>& slots) {
  if constexpr (Step.doubling) {
    slots[Step.to] = doubled(f, a24, slots[Step.x]);
  } else {
    slots[Step.to] = add(f, slots[Step.x], slots[Step.y], slots[Step.difference]);
  }
}

// Steps [Begin, Begin + kChunkSteps) of a chain, or up to its end, with
// no branch and every place known, so that the slots live in registers
// and the products of consecutive steps overlap. Out of line, a chunk at
// a time: a whole chain in one function takes the compiler minutes.
constexpr std::size_t kChunkSteps = 32;

template <const auto& Chain, std::size_t Begin, std::size_t L, typename F>
[[gnu::noinline]] void run_chunk(const F& f, const Lanes<L>& a24,
                                 std::array<Points<L>, kChainSlots>& slots) {
  constexpr std::size_t kEnd = std::min(Begin + kChunkSteps, Chain.steps.size());
  std::array<Points<L>, kChainSlots> local = slots;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (chain_step<Chain.steps[Begin + I]>(f, a24, local), ...);
  }
  (std::make_index_sequence<kEnd - Begin>{});
  slots = local;
}

// kP for P = (x : 1) on each curve by the bounds' Lucas chain: every
// curve takes the same steps, in lockstep.
template <typename B, std::size_t L, typename F>
Points<L> stage1(const F& f, const Lanes<L>& a24, const Lanes<L>& x) {
  constexpr const auto& chain = B::kChain;
  std::array<Points<L>, kChainSlots> slots{};
  slots[0].x = x;
  slots[0].z.fill(f.one);
  [&]<std::size_t... C>(std::index_sequence<C...>) {
    (run_chunk<chain, C * kChunkSteps>(f, a24, slots), ...);
  }
  (std::make_index_sequence<(chain.steps.size() + kChunkSteps - 1) / kChunkSteps>{});
  return slots[chain.result];
}

// What one round of curves found: a proper factor, or nothing.
constexpr std::uint64_t kNothing = 1;

// gcd(product, n) for the product of the values of all curves, falling back
// to each curve's own value when together they hold every prime of n (one
// curve found p, another q). Returns a proper factor or kNothing.
template <std::size_t L, typename F>
std::uint64_t factor_of_values(std::uint64_t n, const F& f, const Lanes<L>& values) {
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

// The points of stage 2 from Q = kP on each curve: the baby steps jQ at
// places [0, kBabyCount) and the giant steps g D Q, g = 1 .. kGiantSteps
// - 1, at kBabyCount + g - 1.
template <typename B, std::size_t L>
using StagePoints = std::array<Points<L>, B::kBabyCount + B::kGiantSteps - 1>;

// The multiples jQ for j prime to 6, which every baby step is since 6
// divides D, come in two independent chains, j = 1 and 5 mod 6, from
// (j + 6)Q = jQ + 6Q with difference (j - 6)Q (x(-R) = x(R), so j = 11
// uses Q itself); each chain waits on its own last point only. Then D Q =
// 2 (D / 2) Q and 2 D Q by doubling, 3 D Q = 2 D Q + D Q, and two chains
// again, (g + 2) D Q = g D Q + 2 D Q with difference (g - 2) D Q.
template <typename B, std::size_t L, typename F>
StagePoints<B, L> baby_and_giant_steps(const F& f, const Lanes<L>& a24, const Points<L>& q) {
  constexpr std::size_t kBabyCount = B::kBabyCount;
  constexpr std::size_t kGiantSteps = B::kGiantSteps;
  constexpr std::size_t kOdd = B::kGiant / 4 + 1;  // 1, 3, ..., D / 2
  static_assert(B::kGiant % 6 == 0 && B::kGiant / 2 >= 15, "the chains start from Q, 5Q, 7Q");
  StagePoints<B, L> points{};

  // near[i] holds (2i + 1)Q where 2i + 1 is prime to 6.
  std::array<Points<L>, kOdd> near{};
  const auto at = [&](std::size_t j) -> Points<L>& { return near[j / 2]; };
  const Points<L> q2 = doubled(f, a24, q);
  const Points<L> q3 = add(f, q2, q, q);
  const Points<L> q6 = doubled(f, a24, q3);
  at(1) = q;
  at(5) = add(f, q3, q2, q);
  at(7) = add(f, q6, q, at(5));
  for (std::size_t j = 11; j + 2 <= B::kGiant / 2; j += 6) {
    at(j) = add(f, at(j - 6), q6, at(j < 12 ? 12 - j : j - 12));
    at(j + 2) = add(f, at(j - 4), q6, at(j - 10));
  }
  for (std::size_t i = 0; i < kBabyCount; ++i) points[i] = at(B::kBabies[i]);
  // (D / 2)Q, D / 2 = 3 mod 6: (D / 2 - 2)Q + 2Q, with difference
  // (D / 2 - 4)Q.
  const Points<L> half = add(f, at(B::kGiant / 2 - 2), q2, at(B::kGiant / 2 - 4));

  constexpr std::size_t kG = kBabyCount - 1;  // giant g at kG + g
  const Points<L> step = doubled(f, a24, half);
  const Points<L> step2 = doubled(f, a24, step);
  points[kG + 1] = step;
  points[kG + 2] = step2;
  if constexpr (kGiantSteps > 3) points[kG + 3] = add(f, step2, step, step);
  if constexpr (kGiantSteps > 4) points[kG + 4] = doubled(f, a24, step2);
  for (std::size_t g = 5; g < kGiantSteps; ++g) {
    points[kG + g] = add(f, points[kG + g - 2], step2, points[kG + g - 4]);
  }
  return points;
}

// x / z of every point of every curve, point by point with the curves of
// each side by side, from one inversion of all the z at once; the chains
// of the inversion are two a curve. Returns true when every z was
// invertible; otherwise false, with a proper factor or kNothing in
// `found`: the z of Q itself is among them, so a curve whose stage 1
// reached the point at infinity mod p makes the inversion fail with p.
template <typename B, std::size_t L, typename F>
bool normalize(std::uint64_t n, const F& f, std::uint64_t r_cubed, const StagePoints<B, L>& points,
               std::array<std::uint64_t, std::tuple_size_v<StagePoints<B, L>> * L>& x,
               std::uint64_t& found) {
  constexpr std::size_t kPoints = std::tuple_size_v<StagePoints<B, L>>;
  for (std::size_t i = 0; i < kPoints; ++i) {
    for (std::size_t l = 0; l < L; ++l) x[i * L + l] = points[i].z[l];
  }
  if (invert_all<2 * L>(f, r_cubed, x) != 1) {
    // Which curve failed, and whether another found the other primes of
    // n, is in the product of each curve's own z.
    Lanes<L> products{};
    for (std::size_t l = 0; l < L; ++l) {
      products[l] = points[0].z[l];
      for (std::size_t i = 1; i < kPoints; ++i) products[l] = f.mul(products[l], points[i].z[l]);
    }
    found = factor_of_values(n, f, products);
    return false;
  }
  for (std::size_t i = 0; i < kPoints; ++i) {
    for (std::size_t l = 0; l < L; ++l) x[i * L + l] = f.mul(points[i].x[l], x[i * L + l]);
  }
  return true;
}

// The product over the chosen pairs (m, j) of x(m D Q) - x(j Q) on each
// curve, one subtraction and one product a pair, and its gcd with n.
// Four running products a curve, so that consecutive pairs overlap rather
// than wait on one chain of products. The pairs are taken four at a time,
// one for each running product, so that all of them stay in registers;
// the pair table gives the places of both values in x directly. Returns a
// proper factor or kNothing.
template <typename B, std::size_t L, std::size_t Count, typename F>
std::uint64_t pair_products(std::uint64_t n, const F& f,
                            const std::array<std::uint64_t, Count>& x) {
  constexpr std::size_t kChains = 4;
  constexpr const auto& pairs = kStagePairs<B, L>;
  const std::uint64_t* values = x.data();
  std::array<Lanes<L>, kChains> acc{};
  for (Lanes<L>& a : acc) a.fill(f.one);
  const auto accumulate = [&](Lanes<L>& a, StagePair pair) {
    for (std::size_t l = 0; l < L; ++l) {
      a[l] = f.mul(f.lazy_sub(values[pair.giant + l], values[pair.baby + l]), a[l]);
    }
  };
  std::size_t k = 0;
  for (; k + kChains <= pairs.size(); k += kChains) {
    for (std::size_t c = 0; c < kChains; ++c) accumulate(acc[c], pairs[k + c]);
  }
  for (; k < pairs.size(); ++k) accumulate(acc[k % kChains], pairs[k]);
  Lanes<L> all{};
  for (std::size_t l = 0; l < L; ++l) {
    all[l] = f.mul(f.mul(acc[0][l], acc[1][l]), f.mul(acc[2][l], acc[3][l]));
  }
  return factor_of_values(n, f, all);
}

// Stage 2 from Q = kP on each curve: every baby and giant step brought to
// z = 1 by one shared inversion, so that each pair then costs one
// subtraction and one product. Returns a proper factor or kNothing.
template <typename B, std::size_t L, typename F>
std::uint64_t stage2(std::uint64_t n, const F& f, std::uint64_t r_cubed, const Lanes<L>& a24,
                     const Points<L>& q) {
  const StagePoints<B, L> points = baby_and_giant_steps<B>(f, a24, q);
  std::array<std::uint64_t, std::tuple_size_v<StagePoints<B, L>> * L> x{};
  std::uint64_t found = kNothing;
  if (!normalize<B, L>(n, f, r_cubed, points, x, found)) return found;
  return pair_products<B, L>(n, f, x);
}

// Rounds of L curves each, with bounds B, up to `rounds` of them, on the
// curves that `seed` and the seeds after it give. Returns the first
// proper factor found.
template <typename B, std::size_t L, typename F>
bool try_curves(const F& f, std::uint64_t r_cubed, CurveSeed& seed, int rounds,
                std::uint64_t& factor) {
  for (int r = 0; r < rounds; ++r) {
    Lanes<L> a24{};
    Lanes<L> x{};
    std::uint64_t g = twelve_torsion_curves(f, r_cubed, seed, a24, x);
    if (g == 1) {
      const Points<L> q = stage1<B>(f, a24, x);
      g = stage2<B>(f.n, f, r_cubed, a24, q);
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

// Bounds for n below 2^58, chosen by the size of n, since the factor to
// find is at most n^(1/2) and each bound is cheapest for factors of about
// that size: B1 from 27 for n of 40 bits to 100 for 58 bits, B2 = 25 B1
// but for 40 bits, where 15 B1 leaves the mean flat and lowers the
// median. Each was the best of the values tried on products of two
// primes of half the size of n, and of random numbers of that size
// (doc/performance.md). D is the largest of 42, 66 and 90 with
// D / 2 <= B1: a larger D has more baby steps but fewer giant ones, and at
// these B2 the points of stage 2 are fewest for the largest D allowed.
using Bounds40 = Bounds<27, 400, 42, 1>;
using Bounds44 = Bounds<40, 1000, 66, 1>;
using Bounds48 = Bounds<60, 1500, 90, 1>;
using Bounds52 = Bounds<70, 1750, 90, 1>;
using Bounds58 = Bounds<100, 2500, 90, 1>;

// Above 2^48 the factor of a random n is often far below n^(1/2), and
// one curve of smaller bounds finds it for less than a round of larger
// ones costs; below, the larger bounds are themselves cheap. Up to 2^58,
// where such a factor of a random n is mostly of 10 to 20 bits, the
// cheaper the curve the lower the median, down to B1 = 20, with the mean
// flat. Above 2^58 that curve has B1 = 70, the cheapest of those tried
// that splits more than half the products of a prime near 2^20 and one
// near 2^42, so that the median such number needs no round of large
// curves; a curve of B1 = 35 splits a third of them (doc/performance.md).
using FirstBounds58 = Bounds<20, 500, 30, 1>;
using FirstBoundsAbove58 = Bounds<70, 1750, 90, 1>;

// One curve with bounds First, unless First is void, then rounds of two
// curves with bounds B, `curves` curves in all.
template <typename First, typename B, typename F>
bool run_curves(const F& f, int curves, std::uint64_t& factor) {
  const std::uint64_t r_cubed = f.square(f.m.r_squared);  // R^4 / R
  CurveSeed seed = first_seed(f);
  int first = 0;
  if constexpr (!std::is_void_v<First>) {
    first = 1;
    if (try_curves<First, 1>(f, r_cubed, seed, first, factor)) return true;
  }
  const int rounds = (curves - first) / static_cast<int>(kLargeLanes);
  assert(rounds >= 1);
  return try_curves<B, kLargeLanes>(f, r_cubed, seed, rounds, factor);
}

}  // namespace

bool ecm_find_factor(std::uint64_t n, int curves, std::uint64_t& factor) {
  assert(n % 2 == 1 && n >= 9 && n < (std::uint64_t{1} << 63));
  const Montgomery m = make_montgomery(n);
  const int bits = static_cast<int>(std::bit_width(n));
  // The laziest residues that n allows (ecm_residues.hpp); all bounds
  // but the largest serve only n below 2^58.
  if (n >= LazyResidues::kBound) {
    return run_curves<FirstBoundsAbove58, LargeBounds>(ReducedResidues(m), curves, factor);
  }
  if (n >= LazierResidues::kBound) {
    return run_curves<FirstBoundsAbove58, LargeBounds>(LazyResidues(m), curves, factor);
  }
  const LazierResidues lazy(m);
  if (bits <= 40) return run_curves<void, Bounds40>(lazy, curves, factor);
  if (bits <= 44) return run_curves<void, Bounds44>(lazy, curves, factor);
  if (bits <= 48) return run_curves<void, Bounds48>(lazy, curves, factor);
  if (bits <= 52) return run_curves<FirstBounds58, Bounds52>(lazy, curves, factor);
  if (bits <= 58) return run_curves<FirstBounds58, Bounds58>(lazy, curves, factor);
  return run_curves<FirstBoundsAbove58, LargeBounds>(lazy, curves, factor);
}

}  // namespace veldo
