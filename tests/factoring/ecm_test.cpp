// ECM's split of products at each size its bounds are chosen for, against
// the primes they were made of.

#include <bit>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "factoring/ecm.hpp"
#include "tests/factoring/random_prime.hpp"

namespace veldo {
namespace {

using test_support::random_prime_in;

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
  // (above 48) and where each form of the residues gives way to the next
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
  // The first curve's moderate factors, below 2^58 and above, the large
  // curves' 32-bit ones, and three primes at once, where any proper
  // divisor will do.
  struct Case {
    int bits[3];
  };
  const Case cases[] = {{{14, 40, 0}}, {{14, 48, 0}}, {{20, 42, 0}},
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

}  // namespace
}  // namespace veldo
