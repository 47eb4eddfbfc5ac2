// The curves with a point of order 12: their seeds on their curve and their
// group orders multiples of 12, against points counted one by one mod p.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "factoring/ecm_residues.hpp"
#include "factoring/montgomery.hpp"
#include "factoring/twelve_torsion.hpp"
#include "tests/factoring/reference_curve.hpp"
#include "tests/support/reference_pow_mod.hpp"
#include "tests/support/reference_prime.hpp"

namespace veldo {
namespace {

using test_support::points_on_curve_through;
using test_support::reference_is_prime;
using test_support::reference_mul_mod;
using test_support::reference_pow_mod;

// For the residues of Form.
template <typename Form>
void check_twelve_torsion_orders() {
  // Counted by brute force for the first eight curves mod each prime: a
  // slip in any coefficient gives curves whose orders are multiples of 12
  // only now and then.
  std::vector<std::uint64_t> primes;
  for (std::uint64_t p = 101; p < 1500; p += 2) {
    if (reference_is_prime(p)) primes.push_back(p);
  }
  int counted = 0;
  for (const std::uint64_t p : primes) {
    const Montgomery m = make_montgomery(p);
    const Form f(m);
    CurveSeed seed = first_seed(f);
    for (int k = 2; k < 10; ++k, seed = next_seed(f, seed)) {
      // kG lies on y^2 z = x^3 - 12 x z^2.
      const std::uint64_t x = from_montgomery(m, seed.x);
      const std::uint64_t y = from_montgomery(m, seed.y);
      const std::uint64_t z = from_montgomery(m, seed.z);
      const std::uint64_t xz2 = reference_mul_mod(x, reference_mul_mod(z, z, p), p);
      EXPECT_EQ(reference_mul_mod(reference_mul_mod(y, y, p), z, p),
                (reference_pow_mod(x, 3, p) + 12 * (p - xz2)) % p)
          << "p = " << p << ", k = " << k;
      const CurveFractions c = twelve_torsion_curve(f, seed);
      const std::uint64_t a24_denominator = from_montgomery(m, c.a24_denominator);
      const std::uint64_t x_denominator = from_montgomery(m, c.x_denominator);
      // The reduction of kG or of the curve is singular mod this p.
      if (a24_denominator == 0 || x_denominator == 0) continue;
      const std::uint64_t a24 = reference_mul_mod(from_montgomery(m, c.a24_numerator),
                                                  reference_pow_mod(a24_denominator, p - 2, p), p);
      const std::uint64_t x0 = reference_mul_mod(from_montgomery(m, c.x_numerator),
                                                 reference_pow_mod(x_denominator, p - 2, p), p);
      const std::uint64_t a = (4 * a24 + p - 2) % p;
      if (a == 2 || a == p - 2) continue;  // singular mod p
      const std::uint64_t order = points_on_curve_through(a, x0, p);
      if (order == 0) continue;
      SCOPED_TRACE("p = " + std::to_string(p) + ", k = " + std::to_string(k));
      EXPECT_EQ(order % 12, 0U);
      ++counted;
    }
  }
  // Nearly every pair of prime and curve was counted.
  EXPECT_GT(counted, 1500);
}

TEST(TwelveTorsionCurves, GroupOrderIsAMultipleOf12ModEveryPrime) {
  check_twelve_torsion_orders<ReducedResidues>();
  check_twelve_torsion_orders<LazyResidues>();
}

}  // namespace
}  // namespace veldo
