#include "decomposition/factor_pairs.hpp"

#include <algorithm>
#include <cassert>

namespace veldo {

PairTable find_factor_pairs(std::uint64_t n) {
  assert(n >= 1);
  PairTable table;
  for (std::uint64_t a = 2; a <= n / a; ++a) {
    if (n % a == 0) {
      table.small_factors.push_back(a);
      table.large_factors.push_back(n / a);
    }
  }
  // a + n/a falls as a grows up to sqrt(n): ascending sums are descending a.
  std::reverse(table.small_factors.begin(), table.small_factors.end());
  std::reverse(table.large_factors.begin(), table.large_factors.end());
  return table;
}

}  // namespace veldo
