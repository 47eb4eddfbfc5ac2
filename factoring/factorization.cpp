#include "factoring/factorization.hpp"

#include <cassert>

namespace veldo {

[[gnu::hot]] void add_prime_power(Factorization& factorization, std::uint64_t prime, int exponent) {
  assert(prime >= 2 && exponent >= 1);
  for (int i = 0; i < factorization.count; ++i) {
    PrimePower& power = factorization.powers[static_cast<std::size_t>(i)];
    if (power.prime == prime) {
      power.exponent += exponent;
      return;
    }
  }
  assert(factorization.count < kMaxDistinctPrimes);
  factorization.powers[static_cast<std::size_t>(factorization.count++)] = {prime, exponent};
}

}  // namespace veldo
