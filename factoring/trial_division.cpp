#include "factoring/trial_division.hpp"

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>

#include "factoring/montgomery.hpp"
#include "factoring/small_primes.hpp"
#include "factoring/smallest_factor_table.hpp"
#include "factoring/uint128.hpp"

namespace veldo {
namespace {

// 16 bytes a prime, so that the 171 of them take 43 cache lines, which a
// number that is not small reads all of, cold, in every run.
struct OddPrimeDivisor {
  std::uint64_t inverse;   // prime^-1 mod 2^64
  std::uint32_t max_high;  // the high half of (2^64 - 1) / prime, the largest multiple's quotient
  std::uint32_t prime;
};

// Whether q = n * d.inverse mod 2^64 is n / d.prime: exactly when
// q * d.prime does not reach 2^64, as q * d.prime = n mod 2^64 and n < 2^64.
inline bool is_quotient(std::uint64_t q, const OddPrimeDivisor& d) {
  return (static_cast<uint128>(q) * d.prime) >> 64 == 0;
}

// False only when n is no multiple of d.prime: q is then above the largest
// quotient of a multiple, and so is its high half unless both high halves
// are equal, which is_quotient tells apart.
inline bool may_divide(std::uint64_t n, const OddPrimeDivisor& d) {
  return ((n * d.inverse) >> 32) <= d.max_high;
}

constexpr std::size_t count_odd_primes_below(std::uint64_t bound) {
  std::size_t count = 0;
  for (std::uint64_t p = 3; p < bound; p += 2) {
    if (is_small_prime(p)) ++count;
  }
  return count;
}

constexpr std::size_t kOddPrimeCount = count_odd_primes_below(kTrialDivisionBound);

// The primes are tried in blocks of this many: the 171 odd primes below
// 1024 are 19 blocks of 9.
constexpr std::size_t kBlock = 9;
static_assert(kOddPrimeCount % kBlock == 0, "the odd primes below the bound fill whole blocks");

constexpr std::array<OddPrimeDivisor, kOddPrimeCount> make_divisors() {
  std::array<OddPrimeDivisor, kOddPrimeCount> divisors{};
  std::size_t i = 0;
  for (std::uint64_t p = 3; p < kTrialDivisionBound; p += 2) {
    if (is_small_prime(p)) {
      divisors[i++] = {inverse_mod_2_64(p),
                       static_cast<std::uint32_t>((~std::uint64_t{0} / p) >> 32),
                       static_cast<std::uint32_t>(p)};
    }
  }
  return divisors;
}

constexpr std::array<OddPrimeDivisor, kOddPrimeCount> kDivisors = make_divisors();

// Multiplication by p^-1 permutes the residues mod 2^64 and maps the
// multiples 0, p, 2p, ... onto 0, 1, 2, ..., so it lands at or below the
// largest quotient exactly for the multiples of p.
static_assert(kDivisors[0].prime == 3 && kDivisors[0].inverse * 3 == 1);
static_assert(sizeof(OddPrimeDivisor) == 16);

// The table of smallest factors names a prime by one more than its place
// among the odd primes, the order of kDivisors: its entry 71 is 359, the
// 71st odd prime (smallest_factor_table.cpp).
static_assert(kDivisors[0].prime == 3 && kDivisors[70].prime == 359);

// Divides d.prime out of n as often as it divides and returns how often.
// Precondition: `quotient` is n * d.inverse and n a multiple of d.prime,
// so that it is n / d.prime.
inline int divide_out(std::uint64_t& n, const OddPrimeDivisor& d, std::uint64_t quotient) {
  int exponent = 0;
  do {
    n = quotient;
    ++exponent;
    quotient = n * d.inverse;
  } while (is_quotient(quotient, d));
  return exponent;
}

// Factors an odd n below the table's bound completely, in ascending order,
// each smallest factor found in the table and divided out as often as it
// divides.
[[gnu::hot]] int factor_from_table(std::uint64_t n, Factorization& factorization, int count) {
  while (n > 1) {
    const std::uint8_t entry = kSmallestOddFactor[n / 2];
    if (entry == 0) {
      factorization.powers[static_cast<std::size_t>(count++)] = {n, 1};
      break;
    }
    const OddPrimeDivisor& d = kDivisors[entry - 1u];
    factorization.powers[static_cast<std::size_t>(count++)] = {d.prime,
                                                               divide_out(n, d, n * d.inverse)};
  }
  return count;
}

}  // namespace

[[gnu::hot]] std::uint64_t divide_out_small_primes(std::uint64_t n, Factorization& factorization) {
  assert(n >= 1 && factorization.count == 0);
  // The primes come out distinct and ascending, so each is written in
  // place with no search for an equal one. The power of 2 is written
  // whether or not there is one and counted only if there is: whether a
  // number is even follows no pattern a branch could learn.
  int count = 0;
  const int twos = std::countr_zero(n);
  factorization.powers[0] = {2, twos};
  count += twos > 0 ? 1 : 0;
  n >>= twos;
  if (n < kSmallestFactorTableBound) {
    factorization.count = factor_from_table(n, factorization, count);
    return 1;
  }
  // Blocks of kBlock primes with one branch a block: a random number is a
  // multiple of few of them, so the test of a whole block, a product and
  // a comparison a prime folded into a count of the primes that miss,
  // nearly always falls through, and the products of a block do not wait
  // on one another. A count, not a flag, since each comparison's carry
  // then adds straight into it (doc/performance.md).
  for (std::size_t i = 0; i < kOddPrimeCount; i += kBlock) {
    // Once p * p > n, what is left is 1 or a prime.
    if (kDivisors[i].prime * kDivisors[i].prime > n) break;
    std::size_t misses = 0;
    for (std::size_t j = i; j < i + kBlock; ++j) misses += may_divide(n, kDivisors[j]) ? 0 : 1;
    if (misses == kBlock) continue;
    for (std::size_t j = i; j < i + kBlock; ++j) {
      const OddPrimeDivisor& d = kDivisors[j];
      const std::uint64_t quotient = n * d.inverse;
      if (!is_quotient(quotient, d)) continue;
      factorization.powers[static_cast<std::size_t>(count++)] = {d.prime,
                                                                 divide_out(n, d, quotient)};
    }
  }
  if (n > 1 && n < kTrialDivisionBound * kTrialDivisionBound) {
    // Every prime factor of n is above the primes tried, and n is below
    // the square of the bound, so n itself is prime.
    factorization.powers[static_cast<std::size_t>(count++)] = {n, 1};
    n = 1;
  }
  factorization.count = count;
  return n;
}

}  // namespace veldo
