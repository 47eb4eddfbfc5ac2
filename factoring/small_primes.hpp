#pragma once
// Primality of small numbers, for tables built at compile time.
//
// Method: trial division by every d with d^2 <= q. Cost: O(sqrt(q))
// divisions, which only the compiler pays: the tables of trial division and
// of ECM's stage 2 need the primes up to a few thousand and nothing at run
// time uses this.

#include <cstdint>

namespace veldo {

constexpr bool is_small_prime(std::uint64_t q) {
  if (q < 2) return false;
  for (std::uint64_t d = 2; d * d <= q; ++d) {
    if (q % d == 0) return false;
  }
  return true;
}

}  // namespace veldo
