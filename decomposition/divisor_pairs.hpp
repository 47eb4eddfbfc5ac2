#pragma once
// The factor pairs of n from its prime factorization.
//
// Method: the divisors a <= sqrt(n) are built one prime power p^e at a
// time. The list so far is kept sorted by descending a; multiplying it by
// p, p^2, ..., p^e keeps each copy sorted, so merging the copies gives the
// next list sorted with no sort by sum, and a copy drops its entries above
// sqrt(n) at its front. The list lives in the result table itself and each
// copy is merged into it from the back; each copy is made from the one
// before it in place, so the search writes each new divisor twice and
// copies nothing else. The table, the scratch copy included, is one
// allocation, never zero-filled, of 32-bit entries: the search's cost in
// a long report is mostly first touches of fresh pages.
// Cost: O(e * D) merge steps per prime power, where D = ceil(d(n) / 2) is the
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
