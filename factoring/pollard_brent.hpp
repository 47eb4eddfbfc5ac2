#pragma once
// Pollard's rho method in Brent's form.
//
// Method: iterate x -> x^2 + c mod n; modulo an unknown prime p | n the
// sequence enters a cycle after about sqrt(p) steps, and then some
// difference x_i - x_j is a multiple of p. Brent's cycle search compares
// x_j with the x_i saved at each power of two, the differences are
// multiplied together in batches so that one gcd serves a whole batch, and
// a batch whose product reaches 0 mod n is walked again one step at a time
// to recover a factor that the product lost. Two walks with different c
// run side by side, and the first to close ends the search.
// Cost: about sqrt(p) / sqrt(2) steps of two walks for the smallest prime
// p | n, each step two Montgomery products a walk, and the walks' products
// independent of one another; expected O(n^(1/4)).
// Why: it is short, and its few settings (the batch, the first round, two
// walks) hold across the sizes it serves; it splits cofactors up to about
// 37 bits faster than ECM does once both are in the caches, and up to 40
// bits in a run's first call, whose cost its small code keeps low; and it
// backs ECM up for larger ones.

#include <cstdint>

namespace veldo {

// A divisor 1 < d < n. Precondition: n odd and composite, as a prime has
// no proper factor to find; n < 2^63.
std::uint64_t pollard_brent_find_factor(std::uint64_t n);

// The same search, given up after the round of `last_round` steps: about
// 2 last_round steps of each walk, which find the primes p | n up to about
// last_round^2 more often than not. Returns true and stores a divisor
// 1 < d < n in `factor` when one is found. Precondition: n odd and
// composite; n < 2^64 / 12, the range of the unreduced arithmetic
// (montgomery.hpp); last_round >= 16, the first round.
bool pollard_brent_try_factor(std::uint64_t n, std::uint64_t last_round, std::uint64_t& factor);

}  // namespace veldo
