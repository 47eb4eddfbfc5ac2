#pragma once
// The factor pairs of one number, in the order that the report shows them.

#include <cstdint>
#include <vector>

namespace veldo {

// Pair j (counted from 0) is small_factors[j] x large_factors[j].
// Invariant: both tables have the same length; for every j,
// 2 <= small_factors[j] <= large_factors[j] and their product is the number;
// the sums small + large ascend strictly with j, which is the same as the
// small factors descending strictly.
struct PairTable {
  std::vector<std::uint64_t> small_factors;
  std::vector<std::uint64_t> large_factors;
};

}  // namespace veldo
