#pragma once
// Pollard's rho method in Brent's form.
//
// Method: iterate x -> x^2 + c mod n; modulo an unknown prime p | n the
// sequence enters a cycle after about sqrt(p) steps, and then some
// difference x_i - x_j is a multiple of p. Brent's cycle search compares
// x_j with the x_i saved at each power of two, the differences are
// multiplied together in batches so that one gcd serves a whole batch, and
// a batch whose product reaches 0 mod n is walked again one step at a time
// to recover a factor that the product lost.
// Cost: about sqrt(p) Montgomery products for the smallest prime p | n,
// two per step; expected O(n^(1/4)).
// Why: it is short and needs no tuning; it splits cofactors up to about
// 34 bits faster than ECM does, and backs ECM up for larger ones.

#include <cstdint>

namespace veldo {

// Searches for a factor of n with the map x -> x^2 + c. Returns true and
// stores a divisor 1 < d < n in `factor` on success; returns false when this
// c fails (every prime of n met its cycle in the same batch step), in which
// case another c should be tried. Precondition: n odd and composite, as a
// prime has no proper factor to find; n < 2^63; 1 <= c < n - 2, since
// c = 0 and c = -2 give sequences with too little randomness.
bool pollard_brent_find_factor(std::uint64_t n, std::uint64_t c, std::uint64_t& factor);

}  // namespace veldo
