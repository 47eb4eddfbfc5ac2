#pragma once
// Random primes of a chosen range, the factors of the numbers that rho, ECM
// and the whole factorization are given, found by the reference test.

#include <cstdint>
#include <random>

#include "tests/support/reference_prime.hpp"

namespace veldo::test_support {

inline std::uint64_t random_prime_in(std::mt19937_64& rng, std::uint64_t low, std::uint64_t high) {
  std::uniform_int_distribution<std::uint64_t> pick(low, high);
  for (;;) {
    const std::uint64_t p = pick(rng);
    if (reference_is_prime(p)) return p;
  }
}

}  // namespace veldo::test_support
