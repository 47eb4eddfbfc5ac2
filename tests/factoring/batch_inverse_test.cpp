// The inversion of ECM's values in one batch, in every layout of chains, and
// the gcd it gives back when one is not invertible, against 128-bit products.

#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include "factoring/batch_inverse.hpp"
#include "factoring/ecm_residues.hpp"
#include "factoring/montgomery.hpp"
#include "tests/support/reference_pow_mod.hpp"

namespace veldo {
namespace {

using test_support::reference_mul_mod;

// Runs the batch inversion with `Chains` chains over `Count` random values
// modulo n: in place by invert_all, and by invert_each as ECM's stage 2
// runs it, each quotient numerator / value written over the walk's own
// running products. Every result is checked
// against the reference product; then one value is made a multiple of p,
// which must give back gcd(p, n)'s multiple of p and write nothing.
template <typename Form, std::size_t Chains, std::size_t Count>
void check_batch_inverse(std::uint64_t n, std::uint64_t p, std::mt19937_64& rng) {
  SCOPED_TRACE("chains " + std::to_string(Chains) + ", values " + std::to_string(Count) + ", n " +
               std::to_string(n));
  const Montgomery m = make_montgomery(n);
  const Form f(m);
  const std::uint64_t r_cubed = mont_square(m, m.r_squared);
  std::uniform_int_distribution<std::uint64_t> pick(1, n - 1);
  std::array<std::uint64_t, Count> plain{};
  std::array<std::uint64_t, Count> values{};
  std::array<std::uint64_t, Count> numerators{};
  for (std::size_t i = 0; i < Count; ++i) {
    do {
      plain[i] = pick(rng);
    } while (std::gcd(plain[i], n) != 1);
    values[i] = to_montgomery(m, plain[i]);
    numerators[i] = to_montgomery(m, pick(rng));
    // Every other value above n where the form allows it.
    if constexpr (std::is_same_v<Form, LazyResidues>) values[i] += i % 2 * n;
  }
  const auto quotients_of = [&](std::array<std::uint64_t, Count>& quotients) {
    return invert_each<Chains>(
        f, r_cubed, Count, quotients.data(), [&values](std::size_t i) { return values[i]; },
        [&](std::size_t i, std::uint64_t inverse) {
          quotients[i] = f.mul(numerators[i], inverse);
        });
  };
  std::array<std::uint64_t, Count> quotients{};
  ASSERT_EQ(quotients_of(quotients), 1U);
  for (std::size_t i = 0; i < Count; ++i) {
    EXPECT_EQ(reference_mul_mod(from_montgomery(m, f.canonical(quotients[i])), plain[i], n),
              from_montgomery(m, numerators[i]))
        << "quotient " << i;
  }
  std::array<std::uint64_t, Count> inverses = values;
  ASSERT_EQ(invert_all<Chains>(f, r_cubed, inverses), 1U);
  for (std::size_t i = 0; i < Count; ++i) {
    EXPECT_EQ(reference_mul_mod(from_montgomery(m, inverses[i]), plain[i], n), 1U) << "value " << i;
  }
  // A value sharing the factor p with n, in the last chain's last place.
  values[Count - 1] = to_montgomery(m, p * (1 + plain[0] % ((n - 1) / p)) % n);
  const std::array<std::uint64_t, Count> before = values;
  EXPECT_EQ(invert_all<Chains>(f, r_cubed, values) % p, 0U);
  EXPECT_EQ(values, before);
  bool written = false;
  std::array<std::uint64_t, Count> scratch{};
  EXPECT_EQ(invert_each<Chains>(
                f, r_cubed, Count, scratch.data(), [&values](std::size_t i) { return values[i]; },
                [&written](std::size_t, std::uint64_t) { written = true; }) %
                p,
            0U);
  EXPECT_FALSE(written);
}

template <typename Form>
void check_batch_inverse_layouts(std::uint64_t n, std::uint64_t p, std::mt19937_64& rng) {
  check_batch_inverse<Form, 1, 1>(n, p, rng);
  check_batch_inverse<Form, 1, 6>(n, p, rng);
  check_batch_inverse<Form, 2, 2>(n, p, rng);
  check_batch_inverse<Form, 2, 7>(n, p, rng);
  check_batch_inverse<Form, 3, 10>(n, p, rng);
  check_batch_inverse<Form, 4, 9>(n, p, rng);
  check_batch_inverse<Form, 4, 124>(n, p, rng);
}

TEST(BatchInverse, EveryValueInvertedInEveryChainLayout) {
  std::mt19937_64 rng(15);
  // n = p q with p prime, so that a multiple of p is not invertible; the
  // last just below the lazy form's bound.
  for (const auto& [p, q] : {std::pair<std::uint64_t, std::uint64_t>{1009, 1013},
                             {2147483659, 3037000493},
                             {7, 329406144173384833},
                             {3, 2305843009213693951}}) {
    const std::uint64_t n = p * q;
    check_batch_inverse_layouts<ReducedResidues>(n, p, rng);
    if (n < LazyResidues::kBound) check_batch_inverse_layouts<LazyResidues>(n, p, rng);
  }
}

}  // namespace
}  // namespace veldo
