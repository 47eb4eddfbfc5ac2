#pragma once
// The factor pairs of n from its prime factorization.
//
// Method: the divisors a <= sqrt(n) are built one prime power p^e at a
// time. The list so far is kept sorted by descending a; multiplying it by
// p, p^2, ..., p^e keeps each copy sorted, so merging the copies gives the
// next list sorted with no sort by sum, and a copy drops its entries above
// sqrt(n) at its front. The list lives in the result table itself and each
// copy is merged into it from the back, so that the search needs one
// scratch copy and no final copy. Each divisor travels with its cofactor
// b = n / a, which is divided by p exactly through multiplication by
// p^-1 mod 2^64, so no pair costs a division.
// Cost: O(e * D) merge steps per prime power, where D <= d(n) / 2 + 1 is the
// number of divisors up to sqrt(n); under 10^6 steps for the 64-bit number
// with the most divisors.
// Why: ascending a + b is descending a (a + n/a falls as a grows up to
// sqrt(n)), so the order the report needs falls out of the merge.

#include <cstdint>

#include "decomposition/pair_table.hpp"
#include "factoring/factorization.hpp"

namespace veldo {

// Every pair a x b = n with 2 <= a <= b, in descending a, which is
// ascending a + b. Precondition: `factorization` is that of n, n >= 1.
PairTable pairs_from_factorization(std::uint64_t n, const Factorization& factorization);

}  // namespace veldo
