// Fermat's few steps: products of two factors near each other split, at the
// edge of the steps' reach and past it, against the factors they were made of.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "factoring/fermat.hpp"

namespace veldo {
namespace {

TEST(Fermat, SplitsFactorsNearTheRootWithinItsStepsAndNoOthers) {
  struct Case {
    std::uint64_t p;
    std::uint64_t q;
    bool found;  // within four steps: (p + q) / 2 - ceil(sqrt(p q)) <= 3
  };
  const std::vector<Case> cases = {
      {1031, 1033, true},               // the first step, at the smallest size a part has
      {67103851, 67108859, true},       // 52 bits, 5008 apart
      {2999999777, 2999999929, true},   // 63 bits, 152 apart
      {3036999991, 3037000013, true},   // the largest such product below 2^63
      {2147483659, 2147710699, true},   // the fourth step
      {2147483659, 2147745841, false},  // the fifth, one step too far
      {2147483659, 3037000493, false},
      {1031, 4294967291, false},
  };
  for (const Case& c : cases) {
    const std::uint64_t n = c.p * c.q;
    SCOPED_TRACE(n);
    std::uint64_t factor = 0;
    ASSERT_EQ(c.found, fermat_find_factor(n, 4, factor));
    if (c.found) {
      EXPECT_EQ(c.p, factor);
    } else {
      EXPECT_EQ(0u, factor);
    }
  }
}

}  // namespace
}  // namespace veldo
