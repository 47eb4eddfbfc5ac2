// The integer square root and the test for squares, against the squares of
// their roots in 128 bits.

#include <cstdint>
#include <random>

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

}  // namespace
}  // namespace veldo
