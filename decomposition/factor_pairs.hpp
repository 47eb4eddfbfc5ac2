#pragma once
// The factor pairs of one number: the pair search that the report shows.
//
// Method: the prime factorization of n (factorize.hpp), then the divisors
// up to sqrt(n) merged in descending order (divisor_pairs.hpp). Cost: the
// factorization's (factorize.hpp), largest for a product of two primes near
// sqrt(n), then O(e * D) for the merge: D pairs, e the sum of the exponents.
// Why: the pairs are exactly the divisors a of n with 2 <= a <= sqrt(n), and
// ascending a + b is descending a, so a walk over every sum up to n, whose
// time grows like n, is not needed; all arithmetic is exact over the whole
// 63-bit range.

#include <cstdint>

#include "decomposition/pair_table.hpp"

namespace veldo {

// Every pair a x b = n with 2 <= a <= b, each once, in ascending order of
// a + b. Precondition: 1 <= n < 2^63, the range of the factorization (1 has
// no pair, and neither has a prime).
PairTable find_factor_pairs(std::uint64_t n);

}  // namespace veldo
