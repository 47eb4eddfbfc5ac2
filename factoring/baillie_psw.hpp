#pragma once
// Deterministic primality test for 64-bit numbers.
//
// Method: the strong probable-prime test of Miller and Rabin to base 2,
// then, below 2^32, a look-up among the 2314 composites below 2^32 that
// pass it (base_two_pseudoprimes.hpp), and from 2^32 on the extra strong
// Lucas test with Q = 1 and the least P >= 3 with ((P^2 - 4) / n) = -1:
// together the Baillie-PSW test, which no composite below 2^64 passes
// (every base-2 strong pseudoprime below 2^64, from the Feitsma-Galway
// enumeration, has been run through it; Jacobsen). Both stages run in
// 64-bit Montgomery arithmetic, below 2^60 with residues left below 4n,
// which spares each product its final comparison.
// Cost: one exponentiation of about log2 n squarings for base 2, which
// most composites fail; below 2^32 a binary search of 12 steps, above it
// a Lucas ladder of two independent products a bit and a few Jacobi
// symbols. A prime costs about two and a half times a composite of its
// size.
// Why: it is exact over the whole range the program accepts with one
// strong test and one Lucas test, where a Miller-Rabin test with fixed
// bases needs seven exponentiations above 2^32 and three below; the
// factors of about 32 bits that every hard number splits into are
// decided by a single exponentiation.

#include <cstdint>

namespace veldo {

// True exactly when n is prime. Precondition: n < 2^63 (the range of the
// Montgomery arithmetic it uses).
bool is_prime(std::uint64_t n);

}  // namespace veldo
