#pragma once
// Deterministic primality test for 64-bit numbers.
//
// Method: the strong probable-prime test of Miller and Rabin to the seven
// bases 2, 325, 9375, 28178, 450775, 9780504, 1795265022, which no composite
// below 2^64 passes (Jim Sinclair's set, checked against the Feitsma-Galway
// list of base-2 pseudoprimes); below 4759123141 the three bases 2, 7, 61
// suffice (Jaeschke), and below 2^32 they run in 32-bit Montgomery
// arithmetic. Each base is reduced mod n first and skipped when it is 0 mod
// n: a base that is a multiple of n says nothing, and without the skip
// primes such as 3, 5, 7, 13, 19 and 61 would fail.
// Cost: at most seven modular exponentiations, about 7 x 63 Montgomery
// squarings for a 63-bit prime, three of about 32 for a 32-bit one; a
// composite usually fails the first base.
// Why: it is exact over the whole range the program accepts, with no table,
// and the factors of about 32 bits that every hard number splits into are
// tested in a fraction of the time of a 63-bit prime.

#include <cstdint>

namespace veldo {

// True exactly when n is prime. Precondition: n < 2^63 (the range of the
// Montgomery arithmetic it uses).
bool is_prime(std::uint64_t n);

}  // namespace veldo
