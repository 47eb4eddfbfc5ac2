// Rho's split of semiprimes and of products of three primes, and its short
// search, against the primes they were made of.

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "factoring/pollard_brent.hpp"
#include "tests/factoring/random_prime.hpp"

namespace veldo {
namespace {

using test_support::random_prime_in;

TEST(PollardBrent, SplitsSemiprimesOfEverySize) {
  // Factors of every size rho is given, from just above trial division up
  // to products near 2^62, which are past the unreduced arithmetic's reach
  // (kUnreducedBound), and products on either side of that edge.
  struct Case {
    std::uint64_t low;  // both primes drawn from [low, high]
    std::uint64_t high;
  };
  const std::vector<Case> cases = {
      {1031, 2047},
      {1 << 12, (1 << 13) - 1},
      {1 << 15, (1 << 16) - 1},
      {1 << 16, 1 << 17},
      {1 << 20, (1 << 21) - 1},
      {1 << 27, (1 << 28) - 1},
      {1229850262, 1239850262},  // products just below kUnreducedBound
      {1239850263, 1249850263},  // and just above it
      {std::uint64_t{1} << 31, 3037000499},
  };
  std::mt19937_64 rng(11);
  for (const Case& c : cases) {
    for (int i = 0; i < 12; ++i) {
      const std::uint64_t p = random_prime_in(rng, c.low, c.high);
      const std::uint64_t q = random_prime_in(rng, c.low, c.high);
      const std::uint64_t n = p * q;
      SCOPED_TRACE(n);
      const std::uint64_t factor = pollard_brent_find_factor(n);
      if (p == q) {
        EXPECT_EQ(p, factor);
      } else {
        EXPECT_TRUE(factor == p || factor == q);
      }
    }
  }
  // Products of three primes and prime powers, whose split need not be
  // into primes.
  for (const std::uint64_t n : {1031ULL * 1033ULL * 1039ULL, 1031ULL * 1031ULL * 1031ULL,
                                1031ULL * 1031ULL * 1033ULL, 3ULL * 3ULL * 1000003ULL}) {
    SCOPED_TRACE(n);
    const std::uint64_t factor = pollard_brent_find_factor(n);
    EXPECT_TRUE(factor > 1 && factor < n && n % factor == 0);
  }
}

TEST(PollardBrent, ShortSearchFindsSmallPrimesAndGivesUpOnLargeOnes) {
  // The search that parts left by a split get before ECM: a prime of 2^10
  // to 2^14 beside a large cofactor is found within its rounds; two primes
  // near 2^28, whose walks need some 2^14 steps, are given up on after the
  // same rounds, so that ECM gets them.
  std::mt19937_64 rng(12);
  for (int i = 0; i < 40; ++i) {
    const std::uint64_t small = random_prime_in(rng, 1031, 1 << 14);
    const std::uint64_t large =
        random_prime_in(rng, std::uint64_t{1} << 40, std::uint64_t{1} << 44);
    const std::uint64_t n = small * large;
    SCOPED_TRACE(n);
    std::uint64_t factor = 0;
    ASSERT_TRUE(pollard_brent_try_factor(n, 128, factor));
    EXPECT_TRUE(factor == small || factor == large);
  }
  for (int i = 0; i < 40; ++i) {
    const std::uint64_t p =
        random_prime_in(rng, std::uint64_t{1} << 27, (std::uint64_t{1} << 28) - 1);
    const std::uint64_t q =
        random_prime_in(rng, std::uint64_t{1} << 27, (std::uint64_t{1} << 28) - 1);
    SCOPED_TRACE(p * q);
    std::uint64_t factor = 0;
    EXPECT_FALSE(pollard_brent_try_factor(p * q, 128, factor));
    EXPECT_EQ(0u, factor);
  }
}

}  // namespace
}  // namespace veldo
