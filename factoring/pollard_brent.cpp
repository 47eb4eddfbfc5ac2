#include "factoring/pollard_brent.hpp"

#include <algorithm>
#include <cassert>

#include "factoring/gcd.hpp"
#include "factoring/montgomery.hpp"

namespace veldo {
namespace {

// Differences multiplied together before one gcd. Rho now serves only
// cofactors below 2^34 (ECM takes the larger ones), whose walks are a few
// hundred steps, so the overshoot of a long batch past the cycle weighs
// more than the gcds a short one adds: on products of two 16-bit primes a
// batch of 32 took 14% less time than one of 128, and one of 16 no less
// than 32 (doc/performance.md).
constexpr std::uint64_t kBatch = 32;

}  // namespace

bool pollard_brent_find_factor(std::uint64_t n, std::uint64_t c, std::uint64_t& factor) {
  assert(n % 2 == 1 && n >= 9 && n < (std::uint64_t{1} << 63));
  assert(c >= 1 && c < n - 2);
  const Montgomery m = make_montgomery(n);
  // The map in Montgomery form: x R -> (x R)^2 R^-1 + c R = (x^2 + c) R.
  const std::uint64_t c_mont = to_montgomery(m, c);
  auto step = [&](std::uint64_t x) { return mont_add(m, mont_square(m, x), c_mont); };

  std::uint64_t y = to_montgomery(m, 2);
  std::uint64_t saved = y;  // x_i, the value held at the last power of two
  std::uint64_t batch_start = y;
  std::uint64_t product = m.one;
  std::uint64_t g = 1;
  for (std::uint64_t r = 1; g == 1; r *= 2) {
    saved = y;
    for (std::uint64_t i = 0; i < r; ++i) y = step(y);
    for (std::uint64_t k = 0; k < r && g == 1; k += kBatch) {
      batch_start = y;
      const std::uint64_t steps = std::min(kBatch, r - k);
      for (std::uint64_t i = 0; i < steps; ++i) {
        y = step(y);
        // |x_i - x_j| in any sign: the gcd with n is the same.
        product = mont_mul(m, product, mont_sub(m, saved, y));
      }
      // A product in Montgomery form is the plain product times R, and R is
      // prime to n, so the gcd is unchanged.
      g = binary_gcd(product, n);
    }
  }
  if (g == n) {
    // The product went to 0 mod n within the last batch: step through it
    // again and stop at the first difference that shares a factor with n.
    y = batch_start;
    do {
      y = step(y);
      g = binary_gcd(mont_sub(m, saved, y), n);
    } while (g == 1);
  }
  if (g == n) return false;
  factor = g;
  return true;
}

}  // namespace veldo
