// Trial division against plain division by every number below its bound:
// at the top of the 64-bit range, where a multiple's quotient is the
// largest that the test by the inverse accepts, and on random numbers made
// of small primes and a large rest.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "factoring/factorization.hpp"
#include "factoring/trial_division.hpp"
#include "tests/support/reference_prime.hpp"

namespace veldo {
namespace {

using test_support::reference_is_prime;

// What divide_out_small_primes must give: the primes below the bound with
// their exponents, a rest below the bound's square recorded as a prime,
// and what is left.
struct Divided {
  std::vector<PrimePower> powers;
  std::uint64_t rest;
};

Divided by_division(std::uint64_t n) {
  Divided d{{}, n};
  for (std::uint64_t p = 2; p < kTrialDivisionBound; ++p) {
    int e = 0;
    for (; d.rest % p == 0; d.rest /= p) ++e;
    if (e > 0) d.powers.push_back({p, e});
  }
  if (d.rest > 1 && d.rest < kTrialDivisionBound * kTrialDivisionBound) {
    d.powers.push_back({d.rest, 1});
    d.rest = 1;
  }
  return d;
}

TEST(TrialDivision, AgreesWithDivisionAtTheTopOfTheRangeAndOnRandomNumbers) {
  std::vector<std::uint64_t> numbers = {~std::uint64_t{0}};  // 3 5 17 257 641 65537 6700417
  std::vector<std::uint64_t> primes;
  for (std::uint64_t p = 3; p < kTrialDivisionBound; p += 2) {
    if (reference_is_prime(p)) primes.push_back(p);
  }
  const auto has_small_prime = [&](std::uint64_t n) {
    if (n % 2 == 0) return true;
    for (const std::uint64_t p : primes) {
      if (n % p == 0) return true;
    }
    return false;
  };
  for (const std::uint64_t p : primes) {
    // The largest multiple of p, and the largest whose quotient has no
    // prime below the bound, so that p is the only prime to find and n
    // stays at the top while p is tried: their quotients' high half is
    // the largest that a multiple of p has.
    const std::uint64_t top = ~std::uint64_t{0} / p;
    numbers.push_back(top * p);
    for (std::uint64_t q = top; q >> 32 == top >> 32; --q) {
      if (has_small_prime(q)) continue;
      numbers.push_back(q * p);
      break;
    }
  }
  std::mt19937_64 rng(23);
  std::uniform_int_distribution<std::size_t> pick(0, primes.size() - 1);
  for (int i = 0; i < 2000; ++i) {
    std::uint64_t small = 1;
    for (int j = 0; j < i % 5; ++j) small *= primes[pick(rng)];
    numbers.push_back(small * std::max<std::uint64_t>(1, (rng() >> (i % 48)) / small));
  }
  for (const std::uint64_t n : numbers) {
    SCOPED_TRACE(n);
    const Divided expected = by_division(n);
    Factorization f{};
    const std::uint64_t rest = divide_out_small_primes(n, f);
    EXPECT_EQ(expected.rest, rest);
    EXPECT_EQ(static_cast<int>(expected.powers.size()), f.count);
    if (static_cast<int>(expected.powers.size()) != f.count) continue;
    for (std::size_t i = 0; i < expected.powers.size(); ++i) {
      EXPECT_EQ(expected.powers[i].prime, f.powers[i].prime);
      EXPECT_EQ(expected.powers[i].exponent, f.powers[i].exponent);
    }
  }
}

}  // namespace
}  // namespace veldo
