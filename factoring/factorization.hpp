#pragma once
// The prime factorization of one 64-bit number.

#include <array>
#include <cstdint>

namespace veldo {

struct PrimePower {
  std::uint64_t prime;
  int exponent;
};

// The product of 15 distinct primes is already above 6 x 10^17 and that of
// 16 is above 3 x 10^19, so no 64-bit number has more than 15.
inline constexpr int kMaxDistinctPrimes = 15;

// Invariant: powers[0 .. count) hold distinct primes, each with exponent
// >= 1; the factorization of 1 is empty.
struct Factorization {
  std::array<PrimePower, kMaxDistinctPrimes> powers;
  int count;
};

// Multiplies the factorization by prime^exponent, merging with an equal prime
// that is already there. Precondition: `prime` is prime, exponent >= 1, and
// the product still fits in 64 bits.
void add_prime_power(Factorization& factorization, std::uint64_t prime, int exponent);

}  // namespace veldo
