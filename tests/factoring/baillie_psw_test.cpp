// The primality test, base 2 with its list of pseudoprimes below 2^32 and
// Baillie-PSW above, against a sieve and Miller-Rabin to twelve bases.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "factoring/baillie_psw.hpp"
#include "factoring/base_two_pseudoprimes.hpp"
#include "tests/support/reference_pow_mod.hpp"
#include "tests/support/reference_prime.hpp"

namespace veldo {
namespace {

using test_support::reference_is_prime;
using test_support::reference_mul_mod;
using test_support::reference_pow_mod;

TEST(IsPrime, AgreesWithSieveBelow2To20) {
  constexpr std::uint64_t kBound = std::uint64_t{1} << 20;
  std::vector<bool> composite(kBound, false);
  for (std::uint64_t p = 2; p * p < kBound; ++p) {
    if (composite[p]) continue;
    for (std::uint64_t k = p * p; k < kBound; k += p) composite[k] = true;
  }
  for (std::uint64_t n = 0; n < kBound; ++n) {
    const bool expected = n >= 2 && !composite[n];
    if (expected != is_prime(n)) {
      ADD_FAILURE() << "n = " << n << ": expected " << expected;
    }
  }
}

TEST(IsPrime, ListOfBaseTwoPseudoprimesHoldsOnlyThem) {
  // Below 2^32 a number that passes base 2 is prime exactly when it is
  // not listed: an entry that were prime, out of order (the next test
  // searches the list) or not a strong pseudoprime to base 2 would go
  // unnoticed by any other test that does not happen to hit it.
  const auto& list = kBaseTwoPseudoprimes;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::uint64_t n = list[i];
    SCOPED_TRACE(n);
    if (i > 0) {
      EXPECT_LT(list[i - 1], list[i]);
    }
    EXPECT_FALSE(reference_is_prime(n));
    std::uint64_t odd = n - 1;
    int twos = 0;
    for (; odd % 2 == 0; odd /= 2) ++twos;
    std::uint64_t x = reference_pow_mod(2, odd, n);
    bool strong = x == 1 || x == n - 1;
    for (int r = 1; r < twos && !strong; ++r) {
      x = reference_mul_mod(x, x, n);
      strong = x == n - 1;
    }
    EXPECT_TRUE(strong);
    EXPECT_FALSE(is_prime(n));
    // The neighbours, on either side of each entry the search compares.
    EXPECT_EQ(reference_is_prime(n - 2), is_prime(n - 2));
    EXPECT_EQ(reference_is_prime(n + 2), is_prime(n + 2));
  }
}

bool listed(std::uint32_t n) {
  return std::binary_search(kBaseTwoPseudoprimes.begin(), kBaseTwoPseudoprimes.end(), n);
}

TEST(IsPrime, PseudoprimeSetHoldsTheListAndNothingElse) {
  // The set files each entry in a bucket by a hash: an entry filed in the
  // wrong bucket or lost to a full one shows as a listed number missed, a
  // slot that matches a number it does not hold as an unlisted one found,
  // among each entry's odd neighbours and a million random odd numbers.
  for (const std::uint32_t n : kBaseTwoPseudoprimes) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(is_base_two_pseudoprime(n));
    EXPECT_EQ(listed(n - 2), is_base_two_pseudoprime(n - 2));
    EXPECT_EQ(listed(n + 2), is_base_two_pseudoprime(n + 2));
  }
  std::mt19937 random(20270101);
  for (int i = 0; i < 1000000; ++i) {
    const std::uint32_t n = static_cast<std::uint32_t>(random()) | 1u;
    if (listed(n) != is_base_two_pseudoprime(n)) ADD_FAILURE() << "n = " << n;
  }
}

TEST(IsPrime, PrimesAtTheEdgesOfItsArithmetic) {
  const std::uint64_t cases[] = {
      4294967291,           // the largest prime below 2^32, the list's last region
      4294967311,           // the first above 2^32, the Lucas test's first
      299210837,            // divides 1795265022, a base of the usual seven-base test
      1152921504606846883,  // the largest below 2^60, the top of the lazy arithmetic
      1152921504606847009,  // the first above 2^60, the bottom of the exact one
      2305843009213693921,  // 2^61 - 31, where residues below 4n would overflow the products
      4611686018427387847,  // the largest below 2^62
      8999999999999999983,  // the largest prime that the program accepts
      9223372036854775783,  // the largest below 2^63, the top of the Montgomery range
  };
  for (const std::uint64_t p : cases) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(is_prime(p));
  }
}

TEST(IsPrime, StrongPseudoprimesAreComposite) {
  // Strong pseudoprimes to the first several prime bases, Carmichael
  // numbers and squares of primes: each fools a weaker test.
  const std::uint64_t cases[] = {
      561,
      2047,                 // strong pseudoprime to base 2
      1373653,              // to bases 2, 3
      25326001,             // to bases 2, 3, 5
      3215031751,           // to bases 2, 3, 5, 7
      4294967295,           // 2^32 - 1, the top of the 32-bit arithmetic
      4759123141,           // to bases 2, 7, 61: the first above their range
      2152302898747,        // to bases 2 .. 11
      3474749660383,        // to bases 2 .. 13
      341550071728321,      // to bases 2 .. 17
      3825123056546413051,  // to bases 2 .. 23
      // Strong pseudoprimes to base 2 of the form p (2p - 1), which only the
      // Lucas test rejects, at each side of the bounds of its arithmetic:
      4409872741,           // 46957 x 93913, the first of them above 2^32
      1152919147154598253,  // 759249349 x 1518498697, the last below 2^60
      1152924759532614421,  // 759251197 x 1518502393, the first above 2^60
      8999997736045251781,  // 2121320077 x 4242640153, the last below 9e18
      9223367129855292781,  // 2147483077 x 4294966153, the last below 2^63
      9223372036854775807,  // 2^63 - 1 = 7^2 x 73 x ...
      3037000493ULL * 3037000493ULL,
      4294967291ULL * 2147483647ULL,
  };
  for (std::uint64_t n : cases) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(is_prime(n));
  }
}

TEST(IsPrime, AgreesWithReferenceAcrossTheWidthsOfItsArithmetic) {
  // Each side of 2^32, where the Lucas test takes over from the list, of
  // 4759123141, a strong pseudoprime to base 2 above the list, and of
  // 2^60, where the lazy arithmetic gives way to the exact one.
  for (const std::uint64_t centre :
       {std::uint64_t{1} << 32, std::uint64_t{4759123141}, std::uint64_t{1} << 60}) {
    for (std::uint64_t n = centre - 2000; n < centre + 2000; ++n) {
      if (reference_is_prime(n) != is_prime(n)) ADD_FAILURE() << "n = " << n;
    }
  }
}

TEST(IsPrime, AgreesWithReferenceOnRandomOddNumbers) {
  std::mt19937_64 rng(20261221);
  int primes = 0;
  for (int bits = 21; bits <= 63; ++bits) {
    std::uniform_int_distribution<std::uint64_t> pick(std::uint64_t{1} << (bits - 1),
                                                      (std::uint64_t{1} << bits) - 1);
    for (int i = 0; i < 300; ++i) {
      const std::uint64_t n = pick(rng) | 1;
      SCOPED_TRACE(n);
      const bool expected = reference_is_prime(n);
      primes += expected;
      EXPECT_EQ(expected, is_prime(n));
    }
  }
  EXPECT_GT(primes, 300);  // the sample holds primes, not only composites
}

}  // namespace
}  // namespace veldo
