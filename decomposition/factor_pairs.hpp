#pragma once
// The factor pairs of one number: the pair search that the report shows.
//
// Method: the prime factorization of n (factorize.hpp), then the divisors
// up to sqrt(n) merged in descending order (divisor_pairs.hpp). Cost: the
// factorization's, a few microseconds for most n and a median of about
// 50 us (rarely up to 1 ms) for the hardest, products of two primes near
// 2^31.5; then linear in the number of pairs, about 2 ms for the 76,799
// pairs of 8976124847866176000. Why: the pairs are exactly the
// divisors a of n with 2 <= a <= sqrt(n), and ascending a + b is descending
// a, so a walk over every sum up to n, whose time grows like n, is not
// needed; all arithmetic is exact over the whole 63-bit range.

#include <cstdint>

#include "decomposition/pair_table.hpp"

namespace veldo {

// Every pair a x b = n with 2 <= a <= b, each once, in ascending order of
// a + b. Precondition: 1 <= n < 2^63, the range of the factorization (1 has
// no pair, and neither has a prime).
PairTable find_factor_pairs(std::uint64_t n);

}  // namespace veldo
