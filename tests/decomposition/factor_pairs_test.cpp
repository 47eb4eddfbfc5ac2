// The pair search: exactly the pairs a x b = n with 2 <= a <= b, each once,
// in descending a (ascending a + b), for every n the program accepts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "decomposition/factor_pairs.hpp"
#include "factoring/uint128.hpp"
#include "numbers/decimal.hpp"
#include "tests/support/reference_pow_mod.hpp"

namespace veldo {
namespace {

struct Pair {
  std::uint64_t a;
  std::uint64_t b;
  bool operator==(const Pair&) const = default;
};

std::vector<Pair> pairs_of(const PairTable& table) {
  std::vector<Pair> pairs;
  for (std::size_t j = 0; j < table.size(); ++j) {
    pairs.push_back({table.small(j), table.large(j)});
  }
  return pairs;
}

// The plain search: every a from 2 to sqrt(n), largest first.
std::vector<Pair> reference_pairs(std::uint64_t n) {
  std::vector<Pair> pairs;
  for (std::uint64_t a = 2; a <= n / a; ++a) {
    if (n % a == 0) pairs.push_back({a, n / a});
  }
  return {pairs.rbegin(), pairs.rend()};
}

// Every pair multiplies to n, 2 <= a <= b, and a falls strictly; then the
// pairs are distinct divisors up to sqrt(n), so a count equal to that of
// all such divisors means none is missing.
void expect_exact_pairs(std::uint64_t n, const std::vector<Pair>& pairs,
                        std::size_t expected_count) {
  EXPECT_EQ(expected_count, pairs.size());
  for (std::size_t j = 0; j < pairs.size(); ++j) {
    const Pair& p = pairs[j];
    EXPECT_EQ(static_cast<uint128>(n), static_cast<uint128>(p.a) * p.b) << "pair " << j;
    EXPECT_TRUE(2 <= p.a && p.a <= p.b) << "pair " << j;
    if (j > 0) {
      EXPECT_GT(pairs[j - 1].a, p.a) << "pair " << j;
    }
  }
}

TEST(FactorPairs, SmallCasesInReportOrder) {
  struct Case {
    std::uint64_t n;
    std::vector<Pair> expected;
  };
  const std::vector<Case> cases = {
      {1, {}},
      {2, {}},
      {3, {}},
      {4, {{2, 2}}},
      {12, {{3, 4}, {2, 6}}},
      {36, {{6, 6}, {4, 9}, {3, 12}, {2, 18}}},
      {97, {}},
      {100, {{10, 10}, {5, 20}, {4, 25}, {2, 50}}},
      {1000, {{25, 40}, {20, 50}, {10, 100}, {8, 125}, {5, 200}, {4, 250}, {2, 500}}},
      // Factors that differ by an odd amount above 2^26.5: a binary64 root
      // of their squared difference rounds down and loses the pair.
      {200000014, {{2, 100000007}}},
      {3037000493ULL * 3037000493ULL, {{3037000493, 3037000493}}},
      {3036999487ULL * 3036999487ULL, {{3036999487, 3036999487}}},
      {3036998477ULL * 3036998477ULL, {{3036998477, 3036998477}}},
      {2147483659ULL * 3037000493ULL, {{2147483659, 3037000493}}},
      {8999999999999999983ULL, {}},
      {kLargestNumber,
       {{2999999999, 3000000001},
        {1344216803, 6695348533},
        {128534893, 70019897243},
        {395309, 22766999992411},
        {177127, 50811000016937},
        {16937, 531381000177127},
        {7589, 1185926999604691}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(c.expected, pairs_of(find_factor_pairs(c.n)));
  }
}

TEST(FactorPairs, AgreesWithBruteForceDivisorSearchBelow2To20) {
  // Divisor lists built by marking the multiples a * b (b >= a) of each a,
  // block by block, against the search for every n in the block. The lists
  // sit in one array per block, n's pairs at [start[n], start[n + 1]).
  constexpr std::uint64_t kBound = std::uint64_t{1} << 20;
  constexpr std::uint64_t kBlock = 1 << 14;
  std::vector<std::size_t> start(kBlock + 1);
  std::vector<std::size_t> fill(kBlock);
  std::vector<Pair> expected;
  for (std::uint64_t low = 1; low < kBound; low += kBlock) {
    const std::uint64_t high = low + kBlock;  // exclusive
    auto for_each_product = [&](auto visit) {
      for (std::uint64_t a = 2; a * a < high; ++a) {
        // The first b >= a with a * b >= low.
        for (std::uint64_t b = std::max(a, (low + a - 1) / a); a * b < high; ++b) visit(a, b);
      }
    };
    std::fill(start.begin(), start.end(), 0);
    for_each_product([&](std::uint64_t a, std::uint64_t b) { ++start[a * b - low + 1]; });
    for (std::size_t i = 1; i <= kBlock; ++i) start[i] += start[i - 1];
    expected.resize(start[kBlock]);
    std::copy(start.begin(), start.end() - 1, fill.begin());
    // a ascends in the marking, so each n's list comes out in ascending a.
    for_each_product([&](std::uint64_t a, std::uint64_t b) {
      expected[fill[a * b - low]++] = {a, b};
    });

    for (std::uint64_t n = low; n < high; ++n) {
      const std::size_t i = n - low;
      const std::vector<Pair> got = pairs_of(find_factor_pairs(n));
      const auto first = expected.begin() + static_cast<std::ptrdiff_t>(start[i]);
      const auto last = expected.begin() + static_cast<std::ptrdiff_t>(start[i + 1]);
      if (!std::equal(std::make_reverse_iterator(last), std::make_reverse_iterator(first),
                      got.begin(), got.end())) {
        ADD_FAILURE() << "n = " << n;
      }
    }
  }
}

// The number of divisors a with 2 <= a <= sqrt(n): of the d(n) divisors,
// ceil(d(n) / 2) lie at or below sqrt(n), 1 among them.
std::size_t pair_count_from_divisor_count(std::uint64_t divisor_count) {
  return static_cast<std::size_t>((divisor_count + 1) / 2 - 1);
}

// d(n) by trial division up to the cube root, then the cofactor's shape:
// 1, a prime, a prime's square, or two distinct primes, told apart by a
// plain 128-bit Fermat test and an exact root. Independent of the engine.
std::uint64_t divisor_count(std::uint64_t n) {
  std::uint64_t count = 1;
  std::uint64_t p = 2;
  for (; static_cast<uint128>(p) * p * p <= n; ++p) {
    std::uint64_t e = 0;
    while (n % p == 0) {
      n /= p;
      ++e;
    }
    count *= e + 1;
  }
  if (n == 1) return count;
  // Every prime factor of n is now above its cube root: n is p, p^2 or p q.
  std::uint64_t r = static_cast<std::uint64_t>(__builtin_sqrtl(static_cast<long double>(n)));
  while (static_cast<uint128>(r) * r > n) --r;
  while (static_cast<uint128>(r + 1) * (r + 1) <= n) ++r;
  if (r * r == n) return count * 3;
  // Fermat to several bases (a base that n divides says nothing): no
  // product of two primes is a Carmichael number, and one that passes all
  // six bases is far too rare to meet in this sample.
  bool probable_prime = true;
  for (std::uint64_t a : {2, 3, 5, 7, 11, 13}) {
    if (a % n != 0) {
      probable_prime = probable_prime && test_support::reference_pow_mod(a, n - 1, n) == 1;
    }
  }
  return count * (probable_prime ? 2 : 4);
}

TEST(FactorPairs, RandomNumbersInEveryDecade) {
  std::mt19937_64 rng(42);
  std::uint64_t low = 1;
  for (int decade = 0; decade <= 18; ++decade) {
    const std::uint64_t high = decade == 18 ? kLargestNumber : low * 10 - 1;
    std::uniform_int_distribution<std::uint64_t> pick(low, high);
    // The cube-root trial division costs up to 2 x 10^6 steps at the top.
    const int samples = decade < 12 ? 60 : decade < 16 ? 12 : 3;
    for (int i = 0; i < samples; ++i) {
      const std::uint64_t n = pick(rng);
      SCOPED_TRACE(n);
      const std::vector<Pair> pairs = pairs_of(find_factor_pairs(n));
      expect_exact_pairs(n, pairs, pair_count_from_divisor_count(divisor_count(n)));
      if (decade <= 11) {
        EXPECT_EQ(reference_pairs(n), pairs);
      }
    }
    low *= 10;
  }
}

TEST(FactorPairs, NumbersWithThousandsOfPairs) {
  struct Case {
    std::uint64_t n;
    std::size_t pairs;
    Pair first;  // closest to sqrt(n)
  };
  const Case cases[] = {
      // The most divisors below 9 x 10^18: 153,600.
      {8976124847866176000ULL, 76799, {2995468000, 2996568432}},
      {963761198400ULL, 3359, {980628, 982800}},
      {64925062108545024ULL, 225, {254803968, 254803968}},  // 2^40 3^10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const std::vector<Pair> pairs = pairs_of(find_factor_pairs(c.n));
    expect_exact_pairs(c.n, pairs, c.pairs);
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(c.first, pairs.front());
    EXPECT_EQ((Pair{2, c.n / 2}), pairs.back());
  }
}

}  // namespace
}  // namespace veldo
