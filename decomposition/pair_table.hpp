#pragma once
// The factor pairs of one number, in the order that the report shows them.
//
// Only the small factors are stored, 32 bits each (a <= sqrt(n) < 2^32 for
// n < 2^64), and each large factor is computed where it is read: a long
// report's time goes largely to first touches of fresh memory pages, and
// one division per pair read costs less than the pages of a stored second
// column.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace veldo {

// Pair j (counted from 0) is small(j) x large(j).
// Invariant: 2 <= small(j) <= large(j) and small(j) * large(j) = number for
// every j < size(); the sums small + large ascend strictly with j, which is
// the same as the small factors descending strictly.
struct PairTable {
  std::uint64_t number = 0;
  std::size_t count = 0;
  // The small factors at [0, count); the allocation may be larger, the rest
  // is the search's scratch space.
  std::unique_ptr<std::uint32_t[]> small_factors;

  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  std::uint32_t small(std::size_t j) const { return small_factors[j]; }
  std::uint64_t large(std::size_t j) const { return number / small_factors[j]; }
};

}  // namespace veldo
