#pragma once
// Fermat's method, a few steps of it, for a number whose two factors lie
// close to its square root.
//
// Method: n = a^2 - b^2 = (a - b)(a + b) for a from ceil(sqrt(n)) upward,
// each a tested by whether a^2 - n is a perfect square. The factors p < q
// of n = p q are found at a = (p + q) / 2, which is ceil(sqrt(n)) plus
// about (q - p)^2 / (8 sqrt(n)).
// Cost: one square-root test a step, most of them settled by a residue
// mod 16; `steps` steps find every split with q - p up to about
// sqrt(8 steps) n^(1/4).
// Why: a product of two primes near each other is the hardest kind of
// number for rho and ECM, which take the longest on balanced factors, and
// the easiest for Fermat's method, which for them takes one step; for any
// other number the few steps cost next to nothing.

#include <cstdint>

namespace veldo {

// Tries a = ceil(sqrt(n)), ..., `steps` of them. Returns true and stores a
// divisor 1 < d < n in `factor` when n = (a - b)(a + b) with a - b > 1 for
// one of them. Precondition: n odd and composite, no perfect square (whose
// root the caller takes instead), n < 2^63, so that a^2 fits in 64 bits.
bool fermat_find_factor(std::uint64_t n, int steps, std::uint64_t& factor);

}  // namespace veldo
