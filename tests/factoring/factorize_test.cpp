// The factoring engine: primality, square roots, rho, ECM and the whole
// factorization, each against a plain reference that shares none of its
// arithmetic (128-bit remainders instead of Montgomery products).

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "factoring/base_two_pseudoprimes.hpp"
#include "factoring/batch_inverse.hpp"
#include "factoring/ecm.hpp"
#include "factoring/factorize.hpp"
#include "factoring/gcd.hpp"
#include "factoring/integer_root.hpp"
#include "factoring/baillie_psw.hpp"
#include "factoring/montgomery.hpp"
#include "factoring/ecm_residues.hpp"
#include "factoring/pollard_brent.hpp"
#include "factoring/small_primes.hpp"
#include "factoring/stage_one_chain.hpp"
#include "factoring/twelve_torsion.hpp"
#include "factoring/uint128.hpp"
#include "tests/support/reference_pow_mod.hpp"
#include "tests/support/reference_prime.hpp"

namespace veldo {
namespace {

using test_support::reference_is_prime;
using test_support::reference_mul_mod;
using test_support::reference_pow_mod;

std::uint64_t random_prime_in(std::mt19937_64& rng, std::uint64_t low, std::uint64_t high) {
  std::uniform_int_distribution<std::uint64_t> pick(low, high);
  for (;;) {
    const std::uint64_t p = pick(rng);
    if (reference_is_prime(p)) return p;
  }
}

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
  // not listed: an entry that were prime, out of order (the search is
  // binary) or not a strong pseudoprime to base 2 would go unnoticed by
  // any other test that does not happen to hit it.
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

TEST(Gcd, AgreesWithEuclidOnZerosPowersOfTwoAndRandomPairs) {
  // Zeros and shared powers of two take their own paths; random pairs of
  // every size take the loop in both orders.
  std::mt19937_64 rng(17);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs = {
      {0, 0},
      {0, 12},
      {12, 0},
      {1, 1},
      {64, 96},
      {std::uint64_t{1} << 63, 3 * (std::uint64_t{1} << 40)},
      {~std::uint64_t{0}, ~std::uint64_t{0} - 2}};
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t common = std::uint64_t{1} << (i % 20);
    pairs.emplace_back((rng() >> (i % 50)) * common, (rng() >> (i % 37)) * common);
  }
  for (const auto& [a, b] : pairs) {
    if (binary_gcd(a, b) != std::gcd(a, b)) ADD_FAILURE() << a << " " << b;
  }
  std::uint64_t inverse = 0;
  EXPECT_EQ(1u, extended_gcd(10, 6521908931092443887, inverse));
  EXPECT_EQ(1u,
            static_cast<std::uint64_t>(static_cast<uint128>(inverse) * 10 % 6521908931092443887));
}

TEST(MontgomeryCmov, AgreesWithReferenceAtTheEdgesOfEachCorrection) {
  // Each correction is taken on one side of a borrow: operands equal and
  // one apart, at 0, 1 and n - 1, make each side and the edge between them
  // occur, for the smallest modulus, one near 2^32 and the largest.
  std::mt19937_64 rng(16);
  for (const std::uint64_t n :
       {std::uint64_t{3}, std::uint64_t{4294967311}, std::uint64_t{6521908931092443887},
        (std::uint64_t{1} << 63) - 25}) {
    SCOPED_TRACE(n);
    const Montgomery m = make_montgomery(n);
    std::vector<std::uint64_t> plain = {0, 1, 2, n - 2, n - 1, n / 2, n / 2 + 1};
    std::uniform_int_distribution<std::uint64_t> pick(0, n - 1);
    for (int i = 0; i < 40; ++i) plain.push_back(pick(rng));
    for (const std::uint64_t a : plain) {
      for (const std::uint64_t b : plain) {
        const std::uint64_t x = to_montgomery(m, a % n);
        const std::uint64_t y = to_montgomery(m, b % n);
        const uint128 wide_n = n;
        ASSERT_EQ(from_montgomery(m, cmov_mul(m, x, y)), reference_mul_mod(a % n, b % n, n));
        ASSERT_EQ(from_montgomery(m, cmov_add(m, x, y)),
                  static_cast<std::uint64_t>((static_cast<uint128>(a % n) + b % n) % wide_n));
        ASSERT_EQ(from_montgomery(m, cmov_sub(m, x, y)),
                  static_cast<std::uint64_t>((static_cast<uint128>(a % n) + n - b % n) % wide_n));
        // Below n out, so that every later product stays within REDC's range.
        ASSERT_LT(cmov_mul(m, x, y), n);
        ASSERT_LT(cmov_add(m, x, y), n);
        ASSERT_LT(cmov_sub(m, x, y), n);
      }
    }
  }
}

// Every operand at the edges of its range, each residue taken as x and as
// x + n, lazy first factors up to x + 3n (and second ones too where the
// form allows), for the smallest modulus, one near 2^32 and the largest
// below the form's bound; results below 2n, as the next product needs.
template <typename Form>
void check_lazy_residues() {
  std::mt19937_64 rng(17);
  for (const std::uint64_t n : {std::uint64_t{3}, std::uint64_t{4294967311}, Form::kBound - 1}) {
    SCOPED_TRACE(n);
    const Montgomery m = make_montgomery(n);
    const Form f(m);
    std::vector<std::uint64_t> plain = {0, 1, 2, n - 2, n - 1, n / 2, n / 2 + 1};
    std::uniform_int_distribution<std::uint64_t> pick(0, n - 1);
    for (int i = 0; i < 25; ++i) plain.push_back(pick(rng));
    const auto value = [&](std::uint64_t x) { return from_montgomery(m, x % n); };
    const uint128 wide_n = n;
    for (const std::uint64_t a : plain) {
      for (const std::uint64_t b : plain) {
        const std::uint64_t x = to_montgomery(m, a % n);
        const std::uint64_t y = to_montgomery(m, b % n);
        const std::uint64_t product = reference_mul_mod(a % n, b % n, n);
        const std::uint64_t sum =
            static_cast<std::uint64_t>((static_cast<uint128>(a % n) + b % n) % wide_n);
        const std::uint64_t difference =
            static_cast<std::uint64_t>((static_cast<uint128>(a % n) + n - b % n) % wide_n);
        for (const std::uint64_t xk : {x, x + n}) {
          for (const std::uint64_t yk : {y, y + n}) {
            if (xk >= 2 * n || yk >= 2 * n) continue;  // n = 3: x + n may pass 2n
            ASSERT_EQ(value(f.mul(xk, yk)), product);
            ASSERT_EQ(value(f.mul(xk + 2 * n, yk)), product);
            ASSERT_EQ(value(f.add(xk, yk)), sum);
            ASSERT_EQ(value(f.sub(xk, yk)), difference);
            ASSERT_EQ(value(f.mul(f.lazy_add(xk, yk), f.one)), sum);
            ASSERT_EQ(value(f.mul(f.lazy_sub(xk, yk), f.one)), difference);
            ASSERT_EQ(f.canonical(xk), x);
            ASSERT_EQ(value(f.mul(f.factor_add(xk, yk), f.factor_sub(xk, yk))),
                      reference_mul_mod(sum, difference, n));
            if constexpr (std::is_same_v<Form, LazierResidues>) {
              ASSERT_EQ(value(f.mul(xk + 2 * n, yk + 2 * n)), product);
              ASSERT_LT(f.mul(xk + 2 * n, yk + 2 * n), 2 * n);
            }
            ASSERT_LT(f.mul(xk + 2 * n, yk), 2 * n);
            ASSERT_LT(f.add(xk, yk), 2 * n);
            ASSERT_LT(f.sub(xk, yk), 2 * n);
            ASSERT_LT(f.lazy_sub(xk, yk), 4 * n);
          }
        }
      }
    }
  }
}

TEST(LazyResidues, AgreesWithReferenceOverTheWholeRangeOfEachOperand) {
  check_lazy_residues<LazyResidues>();
  check_lazy_residues<LazierResidues>();
}

// Runs invert_all with `Chains` chains over `Count` random values modulo n
// and checks every inverse against the reference product; then with one
// value made a multiple of p, which must give back gcd(p, n)'s multiple
// of p and leave every value as it was.
template <typename Form, std::size_t Chains, std::size_t Count>
void check_batch_inverse(std::uint64_t n, std::uint64_t p, std::mt19937_64& rng) {
  SCOPED_TRACE("chains " + std::to_string(Chains) + ", values " + std::to_string(Count) + ", n " +
               std::to_string(n));
  const Montgomery m = make_montgomery(n);
  const Form f(m);
  const std::uint64_t r_cubed = mont_square(m, m.r_squared);
  std::uniform_int_distribution<std::uint64_t> pick(1, n - 1);
  std::array<std::uint64_t, Count> plain{};
  std::array<std::uint64_t, Count> values{};
  for (std::size_t i = 0; i < Count; ++i) {
    do {
      plain[i] = pick(rng);
    } while (std::gcd(plain[i], n) != 1);
    values[i] = to_montgomery(m, plain[i]);
    // Every other value above n where the form allows it.
    if constexpr (std::is_same_v<Form, LazyResidues>) values[i] += i % 2 * n;
  }
  ASSERT_EQ(invert_all<Chains>(f, r_cubed, values), 1U);
  for (std::size_t i = 0; i < Count; ++i) {
    EXPECT_EQ(reference_mul_mod(from_montgomery(m, values[i]), plain[i], n), 1U) << "value " << i;
  }
  // A value sharing the factor p with n, in the last chain's last place.
  values[Count - 1] = to_montgomery(m, p * (1 + plain[0] % ((n - 1) / p)) % n);
  const std::array<std::uint64_t, Count> before = values;
  EXPECT_EQ(invert_all<Chains>(f, r_cubed, values) % p, 0U);
  EXPECT_EQ(values, before);
}

template <typename Form>
void check_batch_inverse_layouts(std::uint64_t n, std::uint64_t p, std::mt19937_64& rng) {
  check_batch_inverse<Form, 1, 1>(n, p, rng);
  check_batch_inverse<Form, 1, 6>(n, p, rng);
  check_batch_inverse<Form, 2, 2>(n, p, rng);
  check_batch_inverse<Form, 2, 7>(n, p, rng);
  check_batch_inverse<Form, 3, 10>(n, p, rng);
  check_batch_inverse<Form, 4, 9>(n, p, rng);
  check_batch_inverse<Form, 4, 124>(n, p, rng);
}

TEST(BatchInverse, EveryValueInvertedInEveryChainLayout) {
  std::mt19937_64 rng(15);
  // n = p q with p prime, so that a multiple of p is not invertible; the
  // last just below the lazy form's bound.
  for (const auto& [p, q] : {std::pair<std::uint64_t, std::uint64_t>{1009, 1013},
                             {2147483659, 3037000493},
                             {7, 329406144173384833},
                             {3, 2305843009213693951}}) {
    const std::uint64_t n = p * q;
    check_batch_inverse_layouts<ReducedResidues>(n, p, rng);
    if (n < LazyResidues::kBound) check_batch_inverse_layouts<LazyResidues>(n, p, rng);
  }
}

TEST(IntegerSqrt, ExactAtSquaresAndTheirNeighbours) {
  // Roots whose squares lie near 2^53, above which a binary64 root of a
  // square's neighbour comes out one too high; the largest roots that the
  // program meets; the top of the 64-bit range.
  const std::uint64_t roots[] = {1,          2,          3,         94906265,   94906266,
                                 94906267,   134217727,  134217729, 1000000007, 3000000001,
                                 3037000493, 3037000499, 4294967295};
  for (std::uint64_t r : roots) {
    SCOPED_TRACE(r);
    const std::uint64_t square = r * r;
    EXPECT_EQ(r, integer_sqrt(square));
    EXPECT_EQ(r - 1, integer_sqrt(square - 1));
    if (r < 4294967295) {
      EXPECT_EQ(r, integer_sqrt(square + 2 * r));  // (r + 1)^2 - 1
    }
    std::uint64_t root = 0;
    EXPECT_TRUE(is_perfect_square(square, root));
    EXPECT_EQ(r, root);
    if (r > 1) {  // 0, below 1, is a square
      EXPECT_FALSE(is_perfect_square(square - 1, root));
    }
    EXPECT_FALSE(is_perfect_square(square + 1, root));
  }
  EXPECT_EQ(0u, integer_sqrt(0));
  EXPECT_EQ(4294967295u, integer_sqrt(~std::uint64_t{0}));
}

TEST(IntegerSqrt, AgreesWithDefinitionOnRandomNumbers) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t n = rng() >> (i % 40);
    const std::uint64_t r = integer_sqrt(n);
    ASSERT_TRUE(static_cast<uint128>(r) * r <= n && static_cast<uint128>(r + 1) * (r + 1) > n) << n;
  }
}

TEST(UnreducedMontgomery, ProductCongruentAndWithinItsBoundAtTheEdges) {
  // Moduli from the smallest a part can be to the largest the form allows,
  // each with the largest factors its bound admits and random ones: the
  // product must be a b R^-1 mod n, that is, times R congruent to a b, at
  // most a b / R + n, and below 2n for a below 2n and b below 6n, which
  // keeps the walks' values within bounds.
  std::mt19937_64 rng(5);
  for (const std::uint64_t n : {std::uint64_t{1031} * 1033, std::uint64_t{1099511627791},
                                (kUnreducedBound - 2) | 1, (kUnreducedBound - 4) | 1}) {
    SCOPED_TRACE(n);
    const UnreducedMontgomery m = make_unreduced_montgomery(n);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> operands = {
        {0, 0}, {1, 1}, {2 * n - 1, 6 * n - 1}, {2 * n - 1, 1}, {n, n}};
    for (int i = 0; i < 2000; ++i) operands.emplace_back(rng() % (2 * n), rng() % (6 * n));
    for (const auto& [a, b] : operands) {
      const std::uint64_t product = unreduced_mul(m, a, b);
      const uint128 ab = static_cast<uint128>(a) * b;
      ASSERT_EQ((static_cast<uint128>(product % n) << 64) % n, ab % n) << a << " " << b;
      ASSERT_LE(static_cast<uint128>(product), (ab >> 64) + n) << a << " " << b;
      ASSERT_LT(product, 2 * n) << a << " " << b;
    }
  }
}

TEST(PollardBrent, SplitsSemiprimesOfEverySize) {
  // Factors of every size rho is given, from just above trial division up
  // to products near 2^62, which are past the unreduced arithmetic's reach
  // (kUnreducedBound), and products on either side of that edge.
  struct Case {
    std::uint64_t low;  // both primes drawn from [low, high]
    std::uint64_t high;
  };
  const std::vector<Case> cases = {
      {1031, 2047},
      {1 << 12, (1 << 13) - 1},
      {1 << 15, (1 << 16) - 1},
      {1 << 16, 1 << 17},
      {1 << 20, (1 << 21) - 1},
      {1 << 27, (1 << 28) - 1},
      {1229850262, 1239850262},  // products just below kUnreducedBound
      {1239850263, 1249850263},  // and just above it
      {std::uint64_t{1} << 31, 3037000499},
  };
  std::mt19937_64 rng(11);
  for (const Case& c : cases) {
    for (int i = 0; i < 12; ++i) {
      const std::uint64_t p = random_prime_in(rng, c.low, c.high);
      const std::uint64_t q = random_prime_in(rng, c.low, c.high);
      const std::uint64_t n = p * q;
      SCOPED_TRACE(n);
      const std::uint64_t factor = pollard_brent_find_factor(n);
      if (p == q) {
        EXPECT_EQ(p, factor);
      } else {
        EXPECT_TRUE(factor == p || factor == q);
      }
    }
  }
  // Products of three primes and prime powers, whose split need not be
  // into primes.
  for (const std::uint64_t n : {1031ULL * 1033ULL * 1039ULL, 1031ULL * 1031ULL * 1031ULL,
                                1031ULL * 1031ULL * 1033ULL, 3ULL * 3ULL * 1000003ULL}) {
    SCOPED_TRACE(n);
    const std::uint64_t factor = pollard_brent_find_factor(n);
    EXPECT_TRUE(factor > 1 && factor < n && n % factor == 0);
  }
}

// The number of points of B y^2 = x^3 + A x^2 + x over the field of p
// elements, for the B whose curve holds the point with x = x0: p + 1 plus
// chi(B) times the sum of chi(x^3 + A x^2 + x), with chi the quadratic
// character, and chi(B) = chi(x0^3 + A x0^2 + x0). Returns 0 when x0 is a
// point of order 2, where that character says nothing.
std::uint64_t points_on_curve_through(std::uint64_t a, std::uint64_t x0, std::uint64_t p) {
  std::vector<int> chi(p, -1);
  chi[0] = 0;
  for (std::uint64_t y = 1; y < p; ++y) chi[reference_mul_mod(y, y, p)] = 1;
  const auto f = [&](std::uint64_t x) {
    const std::uint64_t x2 = reference_mul_mod(x, x, p);
    return (reference_mul_mod(x2, x, p) + reference_mul_mod(a, x2, p) + x) % p;
  };
  if (chi[f(x0)] == 0) return 0;
  std::int64_t sum = 0;
  for (std::uint64_t x = 0; x < p; ++x) sum += chi[f(x)];
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(p + 1) + chi[f(x0)] * sum);
}

// For the residues of Form.
template <typename Form>
void check_twelve_torsion_orders() {
  // Counted by brute force for the first eight curves mod each prime: a
  // slip in any coefficient gives curves whose orders are multiples of 12
  // only now and then.
  std::vector<std::uint64_t> primes;
  for (std::uint64_t p = 101; p < 1500; p += 2) {
    if (reference_is_prime(p)) primes.push_back(p);
  }
  int counted = 0;
  for (const std::uint64_t p : primes) {
    const Montgomery m = make_montgomery(p);
    const Form f(m);
    CurveSeed seed = first_seed(f);
    for (int k = 2; k < 10; ++k, seed = next_seed(f, seed)) {
      // kG lies on y^2 z = x^3 - 12 x z^2.
      const std::uint64_t x = from_montgomery(m, seed.x);
      const std::uint64_t y = from_montgomery(m, seed.y);
      const std::uint64_t z = from_montgomery(m, seed.z);
      const std::uint64_t xz2 = reference_mul_mod(x, reference_mul_mod(z, z, p), p);
      EXPECT_EQ(reference_mul_mod(reference_mul_mod(y, y, p), z, p),
                (reference_pow_mod(x, 3, p) + 12 * (p - xz2)) % p)
          << "p = " << p << ", k = " << k;
      const CurveFractions c = twelve_torsion_curve(f, seed);
      const std::uint64_t a24_denominator = from_montgomery(m, c.a24_denominator);
      const std::uint64_t x_denominator = from_montgomery(m, c.x_denominator);
      // The reduction of kG or of the curve is singular mod this p.
      if (a24_denominator == 0 || x_denominator == 0) continue;
      const std::uint64_t a24 = reference_mul_mod(from_montgomery(m, c.a24_numerator),
                                                  reference_pow_mod(a24_denominator, p - 2, p), p);
      const std::uint64_t x0 = reference_mul_mod(from_montgomery(m, c.x_numerator),
                                                 reference_pow_mod(x_denominator, p - 2, p), p);
      const std::uint64_t a = (4 * a24 + p - 2) % p;
      if (a == 2 || a == p - 2) continue;  // singular mod p
      const std::uint64_t order = points_on_curve_through(a, x0, p);
      if (order == 0) continue;
      SCOPED_TRACE("p = " + std::to_string(p) + ", k = " + std::to_string(k));
      EXPECT_EQ(order % 12, 0U);
      ++counted;
    }
  }
  // Nearly every pair of prime and curve was counted.
  EXPECT_GT(counted, 1500);
}

TEST(TwelveTorsionCurves, GroupOrderIsAMultipleOf12ModEveryPrime) {
  check_twelve_torsion_orders<ReducedResidues>();
  check_twelve_torsion_orders<LazyResidues>();
}

// x-only arithmetic on y^2 = x^3 + A x^2 + x modulo a prime q, by 128-bit
// remainders: the reference for the stage 1 chains, sharing nothing with
// ECM's own arithmetic.
struct XZ {
  std::uint64_t x;
  std::uint64_t z;
};

struct ReferenceCurve {
  std::uint64_t q;
  std::uint64_t a24;  // (A + 2) / 4

  std::uint64_t mul(std::uint64_t a, std::uint64_t b) const { return reference_mul_mod(a, b, q); }
  std::uint64_t add(std::uint64_t a, std::uint64_t b) const {
    return static_cast<std::uint64_t>((static_cast<uint128>(a) + b) % q);
  }
  std::uint64_t sub(std::uint64_t a, std::uint64_t b) const { return add(a, q - b); }

  XZ doubled(XZ p) const {
    const std::uint64_t s = mul(add(p.x, p.z), add(p.x, p.z));
    const std::uint64_t d = mul(sub(p.x, p.z), sub(p.x, p.z));
    const std::uint64_t t = sub(s, d);
    return {mul(s, d), mul(t, add(d, mul(a24, t)))};
  }
  // P + Q from P - Q (or P - Q from P + Q).
  XZ sum(XZ p, XZ q_point, XZ difference) const {
    const std::uint64_t u = mul(sub(p.x, p.z), add(q_point.x, q_point.z));
    const std::uint64_t v = mul(add(p.x, p.z), sub(q_point.x, q_point.z));
    return {mul(difference.z, mul(add(u, v), add(u, v))),
            mul(difference.x, mul(sub(u, v), sub(u, v)))};
  }
  // kP by the Montgomery ladder, k >= 1.
  XZ times(XZ p, std::uint64_t k) const {
    XZ r0 = p;
    XZ r1 = doubled(p);
    for (int i = static_cast<int>(std::bit_width(k)) - 2; i >= 0; --i) {
      if ((k >> i) & 1) {
        r0 = sum(r1, r0, p);
        r1 = doubled(r1);
      } else {
        r1 = sum(r1, r0, p);
        r0 = doubled(r0);
      }
    }
    return r0;
  }
};

// The chain of the bounds B1 and Boost against the reference: its result
// from a point P must be the same point as P multiplied by each prime
// power of the multiplier in turn, and it must cost fewer products than
// the ladder's 10 a bit of the multiplier.
template <std::uint64_t B1, std::uint64_t Boost>
void check_stage_one_chain(const ReferenceCurve& curve, XZ start) {
  SCOPED_TRACE("B1 " + std::to_string(B1) + ", boost " + std::to_string(Boost));
  constexpr auto chain = make_stage_one_chain<B1, Boost>();
  std::array<XZ, kChainSlots> slots{};
  slots[0] = start;
  for (const ChainStep& step : chain.steps) {
    slots[step.to] = step.doubling
                         ? curve.doubled(slots[step.x])
                         : curve.sum(slots[step.x], slots[step.y], slots[step.difference]);
  }
  const XZ got = slots[chain.result];
  XZ expected = start;
  double bits = 0;
  for (std::uint64_t p = 2; p <= B1; ++p) {
    if (!is_small_prime(p)) continue;
    const std::uint64_t limit = p <= 13 ? Boost * B1 : B1;
    for (std::uint64_t power = p; power <= limit; power *= p) {
      expected = curve.times(expected, p);
      bits += std::log2(static_cast<double>(p));
    }
  }
  ASSERT_NE(expected.z, 0U);
  EXPECT_EQ(curve.mul(got.x, expected.z), curve.mul(expected.x, got.z));
  EXPECT_LT(chain.cost, 10 * bits);
}

TEST(StageOneChain, EveryBoundsChainComputesItsMultiplier) {
  std::mt19937_64 rng(17);
  for (const std::uint64_t q : {std::uint64_t{4294967311}, (std::uint64_t{1} << 61) - 1}) {
    std::uniform_int_distribution<std::uint64_t> pick(2, q - 1);
    const ReferenceCurve curve{q, pick(rng)};
    const XZ start{pick(rng), 1};
    check_stage_one_chain<27, 1>(curve, start);
    check_stage_one_chain<35, 1>(curve, start);
    check_stage_one_chain<40, 1>(curve, start);
    check_stage_one_chain<60, 1>(curve, start);
    check_stage_one_chain<70, 1>(curve, start);
    check_stage_one_chain<100, 1>(curve, start);
    check_stage_one_chain<130, 4>(curve, start);
  }
}

TEST(Ecm, SplitsHardSemiprimes) {
  std::mt19937_64 rng(12);
  for (int i = 0; i < 50; ++i) {
    const std::uint64_t p = random_prime_in(rng, std::uint64_t{1} << 31, 3037000499);
    const std::uint64_t q = random_prime_in(rng, std::uint64_t{1} << 31, 3037000499);
    const std::uint64_t n = p * q;
    SCOPED_TRACE(n);
    std::uint64_t factor = 0;
    ASSERT_TRUE(ecm_find_factor(n, 2000, factor));
    EXPECT_TRUE(factor == p || factor == q);
  }
}

TEST(Ecm, SplitsBalancedProductsAtEachSizeOfItsBounds) {
  // Each side of every size where the bounds change (40, 44, 48, 52 and 58
  // bits), where a first curve of smaller bounds starts to go first
  // (above 48) and where each form of the residues gives way to the next
  // (above 60 and 61), with both primes of half the size of n: the factor
  // each set of bounds is chosen for.
  std::mt19937_64 rng(14);
  for (const int bits : {35, 40, 41, 44, 45, 48, 49, 52, 53, 58, 59, 60, 61, 62, 63}) {
    for (int i = 0; i < 20; ++i) {
      const int half = bits / 2;
      const std::uint64_t p =
          random_prime_in(rng, std::uint64_t{1} << (half - 1), (std::uint64_t{1} << half) - 1);
      const std::uint64_t low = ((std::uint64_t{1} << (bits - 1)) + p - 1) / p;
      const std::uint64_t q = random_prime_in(rng, low, ((std::uint64_t{1} << bits) - 1) / p);
      const std::uint64_t n = p * q;
      SCOPED_TRACE(n);
      ASSERT_EQ(std::bit_width(n), bits);
      std::uint64_t factor = 0;
      ASSERT_TRUE(ecm_find_factor(n, 400, factor));
      EXPECT_TRUE(factor == p || factor == q);
    }
  }
}

TEST(Ecm, SplitsProductsWhoseFactorsDifferInSize) {
  // The first curve's moderate factors, below 2^58 and above, the large
  // curves' 32-bit ones, and three primes at once, where any proper
  // divisor will do.
  struct Case {
    int bits[3];
  };
  const Case cases[] = {{{14, 40, 0}}, {{14, 48, 0}}, {{20, 42, 0}},
                        {{26, 36, 0}}, {{31, 32, 0}}, {{21, 21, 20}}};
  std::mt19937_64 rng(13);
  for (const Case& c : cases) {
    for (int i = 0; i < 20; ++i) {
      std::uint64_t n = 1;
      for (const int bits : c.bits) {
        if (bits == 0) continue;
        const std::uint64_t low = std::uint64_t{1} << (bits - 1);
        n *= random_prime_in(rng, low, 2 * low - 1);
      }
      SCOPED_TRACE(n);
      std::uint64_t factor = 0;
      ASSERT_TRUE(ecm_find_factor(n, 400, factor));
      EXPECT_TRUE(factor > 1 && factor < n && n % factor == 0);
    }
  }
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
      {1000003ULL * 1000003ULL * 1000003ULL, {{1000003, 3}}},  // a cube goes to ECM
      {2097143ULL * 2097143ULL * 2097143ULL, {{2097143, 3}}},  // just below 2^63
      {9183514283901311243ULL, {{6203, 5}}},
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
      {2199023255531ULL * 4194301ULL, {{4194301, 1}, {2199023255531ULL, 1}}},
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
