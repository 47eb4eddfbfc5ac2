// The integer roots and the tests for perfect powers, against the powers of
// their roots in 128 bits.

#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "factoring/integer_root.hpp"
#include "factoring/uint128.hpp"

namespace veldo {
namespace {

TEST(IntegerSqrt, ExactAtSquaresAndTheirNeighbours) {
  // Roots whose squares lie near 2^53, above which a binary64 root of a
  // square's neighbour comes out one too high; the largest roots that the
  // program meets; the top of the 64-bit range.
  const std::uint64_t roots[] = {1,          2,          3,         94906265,   94906266,
                                 94906267,   134217727,  134217729, 1000000007, 3000000001,
                                 3037000493, 3037000499, 4294967295};
  for (std::uint64_t r : roots) {
    SCOPED_TRACE(r);
    const std::uint64_t square = r * r;
    EXPECT_EQ(r, integer_sqrt(square));
    EXPECT_EQ(r - 1, integer_sqrt(square - 1));
    if (r < 4294967295) {
      EXPECT_EQ(r, integer_sqrt(square + 2 * r));  // (r + 1)^2 - 1
    }
    std::uint64_t root = 0;
    EXPECT_TRUE(is_perfect_square(square, root));
    EXPECT_EQ(r, root);
    if (r > 1) {  // 0, below 1, is a square
      EXPECT_FALSE(is_perfect_square(square - 1, root));
    }
    EXPECT_FALSE(is_perfect_square(square + 1, root));
  }
  EXPECT_EQ(0u, integer_sqrt(0));
  EXPECT_EQ(4294967295u, integer_sqrt(~std::uint64_t{0}));
}

TEST(IntegerSqrt, AgreesWithDefinitionOnRandomNumbers) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t n = rng() >> (i % 40);
    const std::uint64_t r = integer_sqrt(n);
    ASSERT_TRUE(static_cast<uint128>(r) * r <= n && static_cast<uint128>(r + 1) * (r + 1) > n) << n;
  }
}

// r^k in 128 bits, or 2^64 when it is larger: the definition of the root.
uint128 power_or_above(std::uint64_t r, int k) {
  uint128 power = 1;
  for (int i = 0; i < k; ++i) {
    power *= r;
    if (power > (uint128{1} << 64)) return uint128{1} << 64;
  }
  return power;
}

bool is_root(std::uint64_t n, int k, std::uint64_t r) {
  return power_or_above(r, k) <= n && power_or_above(r + 1, k) > n;
}

TEST(IntegerRoot, ExactAtPowersAndTheirNeighbours) {
  // For each exponent: small roots, the smallest prime past trial division,
  // and the largest roots whose powers fit in 63 and in 64 bits, where the
  // binary64 estimate is least exact.
  struct Case {
    int k;
    std::uint64_t roots[5];
  };
  const Case cases[] = {
      {3, {2, 1031, 2097151, 2097152, 2642245}},
      {4, {2, 1031, 55108, 65535, 65535}},
      {5, {2, 1031, 6208, 7131, 7131}},
      {6, {2, 1031, 1448, 1625, 1625}},
  };
  for (const Case& c : cases) {
    for (const std::uint64_t r : c.roots) {
      SCOPED_TRACE("k " + std::to_string(c.k) + ", root " + std::to_string(r));
      const std::uint64_t power = static_cast<std::uint64_t>(power_or_above(r, c.k));
      EXPECT_EQ(r, integer_root(power, c.k));
      EXPECT_EQ(r - 1, integer_root(power - 1, c.k));
      const uint128 next = power_or_above(r + 1, c.k);
      if (next <= ~std::uint64_t{0}) {
        EXPECT_EQ(r, integer_root(static_cast<std::uint64_t>(next) - 1, c.k));
      }
      if (c.k == 3 || c.k == 5) {
        std::uint64_t root = 0;
        EXPECT_TRUE(is_perfect_power(power, c.k, root));
        EXPECT_EQ(r, root);
        root = 0;
        EXPECT_FALSE(is_perfect_power(power - 1, c.k, root));
        EXPECT_FALSE(is_perfect_power(power + 1, c.k, root));
        EXPECT_EQ(0u, root);
      }
    }
  }
  EXPECT_EQ(2642245u, integer_root(~std::uint64_t{0}, 3));
  EXPECT_EQ(7131u, integer_root(~std::uint64_t{0}, 5));
  EXPECT_EQ(0u, integer_root(0, 3));
}

TEST(IntegerRoot, AgreesWithDefinitionOnRandomNumbers) {
  std::mt19937_64 rng(8);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t n = rng() >> (i % 40);
    const int k = 1 + i % 7;
    ASSERT_TRUE(is_root(n, k, integer_root(n, k))) << n << " k " << k;
  }
}

TEST(IsPerfectPower, AgreesWithTheRootOnRandomCandidates) {
  // Random powers and their neighbours, and random numbers, for every
  // exponent the test takes: it must say yes exactly for r^k.
  std::mt19937_64 rng(9);
  for (const int k : {2, 3, 5}) {
    const std::uint64_t top = integer_root(~std::uint64_t{0}, k);
    std::uniform_int_distribution<std::uint64_t> pick(1, top);
    for (int i = 0; i < 20000; ++i) {
      const std::uint64_t power = static_cast<std::uint64_t>(power_or_above(pick(rng), k));
      for (const std::uint64_t n : {power, power - 1, power + 1, rng() >> (i % 50)}) {
        std::uint64_t root = 0;
        const std::uint64_t r = integer_root(n, k);
        const bool is_power = power_or_above(r, k) == n;
        ASSERT_EQ(is_power, is_perfect_power(n, k, root)) << n << " k " << k;
        if (is_power) {
          ASSERT_EQ(r, root);
        }
      }
    }
  }
}

}  // namespace
}  // namespace veldo
