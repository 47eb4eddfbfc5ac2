#include "factoring/pollard_brent.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>

#include "factoring/gcd.hpp"
#include "factoring/montgomery.hpp"

namespace veldo {
namespace {

// Differences multiplied together before one gcd. Rho serves cofactors
// below 2^40, whose walks close within a thousand steps or so, so a longer
// batch overshoots the cycle by more than the gcds it saves
// (doc/performance.md).
constexpr std::uint64_t kBatch = 32;

// Walks run side by side. One walk is bound by the latency of its chain of
// squarings; a second one's products fill the multiplier while the first
// waits, and the first of the two to close ends the search, on average
// after 1/sqrt(2) of the steps of one (doc/performance.md).
constexpr std::size_t kWalks = 2;

// The length of the first round of Brent's search, which doubles from
// there. A walk modulo a prime p closes after about sqrt(p) steps, and the
// parts given to rho have no prime below 1024: rounds shorter than this
// would each pay a gcd for a few differences and seldom close
// (doc/performance.md).
constexpr std::uint64_t kFirstRound = 16;

// A round no search reaches: some walk closes within sqrt(p) steps or so.
constexpr std::uint64_t kUnboundedRound = std::uint64_t{1} << 62;

// One more step of each walk: x -> x^2 R^-1 + c. The values are held
// unreduced (montgomery.hpp): a square of one below 3n is below 2n, so the
// step leaves it below 2n + c < 3n, and no correction sits in the chain of
// squarings.
template <std::size_t W>
inline void step(const UnreducedMontgomery& m, const std::array<std::uint64_t, W>& c,
                 std::array<std::uint64_t, W>& y) {
  for (std::size_t w = 0; w < W; ++w) y[w] = unreduced_mul(m, y[w], y[w]) + c[w];
}

// A value congruent to a - b, below 6n, for a and b below 3n: products of
// a running product below 2n and such a difference stay within
// unreduced_mul's bounds.
inline std::uint64_t difference(const UnreducedMontgomery& m, std::uint64_t a, std::uint64_t b) {
  return a + 3 * m.n - b;
}

// The search of W walks whose rounds go up to `last_round` steps; false
// when none closed by then, or when all closed at once.
template <std::size_t W>
[[gnu::hot]] bool find_factor_unreduced(std::uint64_t n, std::uint64_t first_c,
                                        std::uint64_t last_round, std::uint64_t& factor) {
  const UnreducedMontgomery m = make_unreduced_montgomery(n);
  // In Montgomery form a residue X stands for X R^-1, so the map
  // X -> X^2 R^-1 + c is x -> x^2 + c R^-1 on what the walk stands for.
  // Any constant but 0 and -2 gives a walk as good as another; c R^-1 is
  // -2 mod p only for p | c + 2R, which walks whose c differ by less than
  // the primes of n cannot all meet.
  std::array<std::uint64_t, W> c{};
  std::array<std::uint64_t, W> y{};
  std::array<std::uint64_t, W> product{};
  for (std::size_t w = 0; w < W; ++w) {
    c[w] = first_c + w;
    y[w] = 2;
    product[w] = 1;
  }
  std::array<std::uint64_t, W> saved = y;  // each walk's value at the start of the round
  std::array<std::uint64_t, W> batch_start = y;
  for (std::uint64_t r = kFirstRound; r <= last_round; r *= 2) {
    saved = y;
    for (std::uint64_t i = 0; i < r; ++i) step(m, c, y);
    for (std::uint64_t k = 0; k < r; k += kBatch) {
      batch_start = y;
      const std::uint64_t steps = std::min(kBatch, r - k);
      for (std::uint64_t i = 0; i < steps; ++i) {
        step(m, c, y);
        for (std::size_t w = 0; w < W; ++w) {
          product[w] = unreduced_mul(m, product[w], difference(m, saved[w], y[w]));
        }
      }
      // The products are in Montgomery form, the plain ones times powers
      // of R, which is prime to n: the gcd is unchanged.
      std::uint64_t all = product[0];
      for (std::size_t w = 1; w < W; ++w) all = unreduced_mul(m, all, product[w]);
      const std::uint64_t g = binary_gcd(all, n);
      if (g == 1) continue;
      if (g != n) {
        factor = g;
        return true;
      }
      // Some walk's product went to 0 mod n in this batch: either the walks
      // closed for different primes, or one closed for every prime within
      // the batch, and then its steps are taken again one at a time up to
      // the first difference that shares a factor with n.
      for (std::size_t w = 0; w < W; ++w) {
        std::uint64_t d = binary_gcd(product[w], n);
        if (d == n) {
          const std::array<std::uint64_t, 1> cw = {c[w]};
          std::array<std::uint64_t, 1> xw = {batch_start[w]};
          do {
            step(m, cw, xw);
            d = binary_gcd(difference(m, saved[w], xw[0]), n);
          } while (d == 1);
        }
        if (d != 1 && d != n) {
          factor = d;
          return true;
        }
      }
      return false;
    }
  }
  return false;
}

// The same search, one walk, with every residue reduced: for the moduli
// from kUnreducedBound on, where unreduced values would not fit, which
// reach rho only when ECM has given up on them.
[[gnu::hot]] bool find_factor_reduced(std::uint64_t n, std::uint64_t c, std::uint64_t& factor) {
  const Montgomery m = make_montgomery(n);
  const std::uint64_t c_mont = to_montgomery(m, c);
  auto next = [&](std::uint64_t x) { return mont_add(m, mont_square(m, x), c_mont); };

  std::uint64_t y = to_montgomery(m, 2);
  std::uint64_t saved = y;
  std::uint64_t batch_start = y;
  std::uint64_t product = m.one;
  std::uint64_t g = 1;
  for (std::uint64_t r = 1; g == 1; r *= 2) {
    saved = y;
    for (std::uint64_t i = 0; i < r; ++i) y = next(y);
    for (std::uint64_t k = 0; k < r && g == 1; k += kBatch) {
      batch_start = y;
      const std::uint64_t steps = std::min(kBatch, r - k);
      for (std::uint64_t i = 0; i < steps; ++i) {
        y = next(y);
        // |x_i - x_j| in any sign: the gcd with n is the same.
        product = mont_mul(m, product, mont_sub(m, saved, y));
      }
      g = binary_gcd(product, n);
    }
  }
  if (g == n) {
    // The product went to 0 mod n within the last batch.
    y = batch_start;
    do {
      y = next(y);
      g = binary_gcd(mont_sub(m, saved, y), n);
    } while (g == 1);
  }
  if (g == n) return false;
  factor = g;
  return true;
}

}  // namespace

[[gnu::hot]] std::uint64_t pollard_brent_find_factor(std::uint64_t n) {
  assert(n % 2 == 1 && n >= 9 && n < (std::uint64_t{1} << 63));
  // A search fails only when a walk closes its cycle for every prime of n
  // at the same step; other constants give other walks, and a few always
  // suffice.
  std::uint64_t factor = 0;
  if (n < kUnreducedBound) {
    for (std::uint64_t c = 1;; c += kWalks) {
      if (find_factor_unreduced<kWalks>(n, c, kUnboundedRound, factor)) return factor;
    }
  }
  for (std::uint64_t c = 1;; ++c) {
    if (find_factor_reduced(n, c, factor)) return factor;
  }
}

[[gnu::hot]] bool pollard_brent_try_factor(std::uint64_t n, std::uint64_t last_round,
                                           std::uint64_t& factor) {
  assert(n % 2 == 1 && n >= 9 && n < kUnreducedBound && last_round >= kFirstRound);
  return find_factor_unreduced<kWalks>(n, 1, last_round, factor);
}

}  // namespace veldo
