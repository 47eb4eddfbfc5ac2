#pragma once
// The prime factorization of a number below 2^63.
//
// Method: trial division by the primes below 1024; then, for each cofactor
// left, the primality test (baillie_psw.hpp), exact tests for squares,
// cubes and fifth powers, a few steps of Fermat's method for two factors
// near the square root (fermat.hpp), and a split by ECM (cofactors above
// 2^40, with bounds chosen by their size) or Pollard-Brent rho (smaller
// ones, and as the fallback should ECM give up), until every part is
// prime. A part that a split left composite first gets a short rho
// search, which finds the primes of 2^10 to 2^16 that such parts often
// hold.
// Cost: one multiplication per prime below 1024 (172 primes); a cofactor's
// split costs O(p^(1/2)) products by rho for its smallest prime p, or a few
// dozen ECM curves of O(B1 + B2) products each, whichever is used; each
// prime is confirmed by one exponentiation and, above 2^32, one Lucas
// ladder of O(log n) products.
// Why: each method takes the part of the range where it is fastest. The
// power tests come before any split because p^k gives rho and ECM no
// advantage over p alone, while its integer root splits it at once: p^2
// with p near 3 x 10^9 is rho's longest walk.
//
// Layout: every function that a factorization runs is [[gnu::hot]], which
// puts it in .text.hot, laid out by GNU ld just after main and the
// start-up code (the program itself, linked by lld, follows
// app/first_touch_order.txt). A run factors one number, and its code's
// pages are mapped by the kernel on first touch, 64 KiB about each fault:
// away from the code that ran before, the first factorization of a
// process paid up to two faults more, which for a number of 10^11 to
// 10^13 was half its time (doc/performance.md).

#include <cstdint>

#include "factoring/factorization.hpp"

namespace veldo {

// The primes of n with their exponents, primes ascending. Precondition:
// 1 <= n < 2^63 (0 has no prime factorization; the arithmetic covers odd
// moduli below 2^63).
Factorization factorize(std::uint64_t n);

}  // namespace veldo
