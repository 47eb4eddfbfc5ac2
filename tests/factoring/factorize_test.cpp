// The whole factorization, against trial division below 2^18, a table of
// hard cases, and elsewhere the reference primality test and the product.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "factoring/factorization.hpp"
#include "factoring/factorize.hpp"
#include "factoring/uint128.hpp"
#include "tests/factoring/random_prime.hpp"
#include "tests/support/reference_prime.hpp"

namespace veldo {
namespace {

using test_support::random_prime_in;
using test_support::reference_is_prime;

// Checks that `f` is a factorization of n into primes: ascending distinct
// primes, each confirmed by the reference test, whose product is n.
void expect_factorization_of(std::uint64_t n, const Factorization& f) {
  uint128 product = 1;
  for (int i = 0; i < f.count; ++i) {
    const PrimePower& power = f.powers[static_cast<std::size_t>(i)];
    EXPECT_TRUE(reference_is_prime(power.prime)) << power.prime;
    EXPECT_GE(power.exponent, 1);
    if (i > 0) {
      EXPECT_LT(f.powers[static_cast<std::size_t>(i) - 1].prime, power.prime);
    }
    for (int e = 0; e < power.exponent; ++e) product *= power.prime;
  }
  EXPECT_EQ(static_cast<uint128>(n), product);
}

TEST(Factorize, AgreesWithTrialDivisionBelow2To18) {
  for (std::uint64_t n = 1; n < (std::uint64_t{1} << 18); ++n) {
    Factorization expected{};
    std::uint64_t rest = n;
    for (std::uint64_t p = 2; p * p <= rest; ++p) {
      int e = 0;
      while (rest % p == 0) {
        rest /= p;
        ++e;
      }
      if (e > 0) expected.powers[static_cast<std::size_t>(expected.count++)] = {p, e};
    }
    if (rest > 1) expected.powers[static_cast<std::size_t>(expected.count++)] = {rest, 1};

    const Factorization f = factorize(n);
    bool same = f.count == expected.count;
    for (int i = 0; same && i < f.count; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      same = f.powers[k].prime == expected.powers[k].prime &&
             f.powers[k].exponent == expected.powers[k].exponent;
    }
    if (!same) ADD_FAILURE() << "n = " << n;
  }
}

TEST(Factorize, HardCases) {
  struct Case {
    std::uint64_t n;
    std::vector<PrimePower> expected;
  };
  const std::vector<Case> cases = {
      {1, {}},
      {2, {{2, 1}}},
      {1021ULL * 1031ULL, {{1021, 1}, {1031, 1}}},  // the primes either side of the bound
      {1031ULL * 1031ULL, {{1031, 2}}},             // smallest square past trial division
      {1031ULL * 1033ULL * 1039ULL * 1049ULL * 1051ULL * 1061ULL,
       {{1031, 1}, {1033, 1}, {1039, 1}, {1049, 1}, {1051, 1}, {1061, 1}}},
      {1031ULL * 1031ULL * 1031ULL * 1031ULL * 1031ULL * 1031ULL, {{1031, 6}}},
      {3037000493ULL * 3037000493ULL, {{3037000493, 2}}},  // rho's worst case
      {2147483647ULL * 2147483647ULL * 2, {{2, 1}, {2147483647, 2}}},
      // Powers, split by their roots: cubes, fourth, fifth and sixth
      // powers of primes and of products, up to just below 2^63.
      {1031ULL * 1031ULL * 1031ULL, {{1031, 3}}},
      {1000003ULL * 1000003ULL * 1000003ULL, {{1000003, 3}}},
      {2097143ULL * 2097143ULL * 2097143ULL, {{2097143, 3}}},
      {1031ULL * 1031ULL * 1031ULL * 1031ULL, {{1031, 4}}},
      {55103ULL * 55103ULL * 55103ULL * 55103ULL, {{55103, 4}}},
      {1031ULL * 1031ULL * 1031ULL * 1031ULL * 1031ULL, {{1031, 5}}},
      {9183514283901311243ULL, {{6203, 5}}},
      {1033ULL * 1039ULL * 1033ULL * 1039ULL * 1033ULL * 1039ULL, {{1033, 3}, {1039, 3}}},
      {1031ULL * 1031ULL * 1031ULL * 1031ULL * 1031ULL * 3ULL, {{3, 1}, {1031, 5}}},
      {1031ULL * 1031ULL * 1031ULL * 1033ULL, {{1031, 3}, {1033, 1}}},  // no power
      {4611686018427387904ULL, {{2, 62}}},
      {4052555153018976267ULL, {{3, 39}}},
      {8999999999999999983ULL, {{8999999999999999983ULL, 1}}},
      {8999999999999999999ULL, {{7589, 1}, {16937, 1}, {177127, 1}, {395309, 1}}},
      {8976124847866176000ULL,
       {{2, 9},
        {3, 4},
        {5, 3},
        {7, 2},
        {11, 1},
        {13, 1},
        {17, 1},
        {19, 1},
        {23, 1},
        {29, 1},
        {31, 1},
        {37, 1}}},
      {200000014, {{2, 1}, {100000007, 1}}},
      // Primes of 2^10 to 2^16 left beside others after trial division.
      {8980133741307260761ULL, {{3989, 1}, {65521, 1}, {131071, 1}, {262139, 1}}},
      {1031ULL * 65521ULL * 4294967291ULL, {{1031, 1}, {65521, 1}, {4294967291ULL, 1}}},
      {1033ULL * 1039ULL * 65519ULL * 65521ULL, {{1033, 1}, {1039, 1}, {65519, 1}, {65521, 1}}},
      {2199023255531ULL * 4194301ULL, {{4194301, 1}, {2199023255531ULL, 1}}},
      // Factors near the root, split by Fermat's steps.
      {8999999118000015833ULL, {{2999999777ULL, 1}, {2999999929ULL, 1}}},
      {4503262875116009ULL, {{67103851, 1}, {67108859, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const Factorization f = factorize(c.n);
    ASSERT_EQ(static_cast<int>(c.expected.size()), f.count);
    for (int i = 0; i < f.count; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      EXPECT_EQ(c.expected[k].prime, f.powers[k].prime);
      EXPECT_EQ(c.expected[k].exponent, f.powers[k].exponent);
    }
  }
}

TEST(Factorize, RandomNumbersOfEveryShape) {
  // Random numbers in each bit length, and products built to reach each
  // split path: two primes near 2^31.5, a prime times a square, three
  // primes above the trial bound.
  std::mt19937_64 rng(2026);
  std::vector<std::uint64_t> numbers;
  for (int bits = 2; bits <= 63; ++bits) {
    std::uniform_int_distribution<std::uint64_t> pick(std::uint64_t{1} << (bits - 1),
                                                      (std::uint64_t{1} << bits) - 1);
    for (int i = 0; i < 40; ++i) numbers.push_back(pick(rng));
  }
  for (int i = 0; i < 60; ++i) {
    numbers.push_back(random_prime_in(rng, std::uint64_t{1} << 31, 3037000499) *
                      random_prime_in(rng, std::uint64_t{1} << 31, 3037000499));
    const std::uint64_t p = random_prime_in(rng, 1031, 2000000);
    numbers.push_back(p * p * random_prime_in(rng, 1031, (std::uint64_t{1} << 62) / (p * p)));
    numbers.push_back(random_prime_in(rng, 1031, 1 << 20) * random_prime_in(rng, 1031, 1 << 20) *
                      random_prime_in(rng, 1031, 1 << 22));
  }
  for (std::uint64_t n : numbers) {
    SCOPED_TRACE(n);
    expect_factorization_of(n, factorize(n));
  }
}

}  // namespace
}  // namespace veldo
