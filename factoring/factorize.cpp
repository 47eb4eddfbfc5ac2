#include "factoring/factorize.hpp"

#include <array>
#include <cassert>
#include <cstddef>

#include "factoring/baillie_psw.hpp"
#include "factoring/ecm.hpp"
#include "factoring/fermat.hpp"
#include "factoring/integer_root.hpp"
#include "factoring/montgomery.hpp"
#include "factoring/pollard_brent.hpp"
#include "factoring/trial_division.hpp"

namespace veldo {
namespace {

// Cofactors above this go to ECM first: below it rho's n^(1/4) walk is
// shorter than ECM's curves, or costs less in a run. On products of two
// primes of equal size the two take the same time near 2^37 once their
// code is in the caches, but a run factors one number, and ECM's first
// call reads several times the code and tables that rho's does, which
// moves the crossover of a first call to 2^40 (doc/performance.md).
constexpr std::uint64_t kEcmThreshold = std::uint64_t{1} << 40;

// Curves tried before rho takes over. ECM fails this often only with
// negligible probability; the fallback keeps the split certain.
constexpr int kEcmCurves = 400;

// Fermat's steps that every part gets first: they split at once the
// products of two factors within about 6 n^(1/4) of each other, which rho
// and ECM take the longest on, for a few square-root tests.
constexpr int kFermatSteps = 4;

// The last round of the short rho search that a part left by a split gets
// before ECM: about 500 steps of each walk, which find most primes below
// 2^16.
constexpr std::uint64_t kLeftoverRhoRound = 128;

// A proper divisor of n. Precondition: n odd, composite, no perfect power.
// A part that an earlier split left composite has two or more primes above
// 1024 and came from a number with at least three: its smallest prime is
// often of 2^10 to 2^16, which a short rho walk finds for a fraction of
// ECM's bounds for the size of n. A whole cofactor, such as a product of
// two large primes, never pays for that walk.
[[gnu::hot]] std::uint64_t find_divisor(std::uint64_t n, bool left_by_split) {
  std::uint64_t factor = 0;
  if (fermat_find_factor(n, kFermatSteps, factor)) return factor;
  if (n <= kEcmThreshold) return pollard_brent_find_factor(n);
  if (left_by_split && n < kUnreducedBound &&
      pollard_brent_try_factor(n, kLeftoverRhoRound, factor)) {
    return factor;
  }
  if (ecm_find_factor(n, kEcmCurves, factor)) return factor;
  return pollard_brent_find_factor(n);
}

// The exponents that a part can be a power of, smallest first. Every prime
// of a part is above the trial division bound, so a part below 2^63 is at
// most the sixth power of a prime; fourth and sixth powers are
// squares, whose roots are looked at again as parts of their own.
constexpr std::array<int, 3> kPowerExponents = {2, 3, 5};
static_assert(kTrialDivisionBound > 512, "512^7 = 2^63: no part is a seventh or higher power");

// k > 1 with value = root^k, `root` then written; 1 when value is no power.
int power_exponent(std::uint64_t value, std::uint64_t& root) {
  for (const int k : kPowerExponents) {
    if (is_perfect_power(value, k, root)) return k;
  }
  return 1;
}

// value^exponent, a factor of n whose value is not yet known to be prime;
// left_by_split when it is one of the two parts of a split.
struct PendingPower {
  std::uint64_t value;
  int exponent;
  bool left_by_split;
};

}  // namespace

[[gnu::hot]] Factorization factorize(std::uint64_t n) {
  assert(n >= 1 && n < (std::uint64_t{1} << 63));
  // Only powers[0, count) are ever read (the invariant of Factorization),
  // so the rest is left unwritten: for a small number, zeroing its 240
  // bytes would cost as much as a good part of the factorization. The same
  // holds for the stack of parts below, read only below its size.
  Factorization result;
  result.count = 0;
  const std::uint64_t cofactor = divide_out_small_primes(n, result);
  const int first_of_cofactor = result.count;

  // Parts still to split, each standing for value^exponent. A 63-bit
  // cofactor with no prime below 1024 has at most six prime factors, so the
  // stack never holds more than that many parts at once.
  std::array<PendingPower, 8> pending;
  std::size_t size = 0;
  if (cofactor > 1) pending[size++] = {cofactor, 1, false};
  while (size > 0) {
    const PendingPower part = pending[--size];
    std::uint64_t root = 0;
    // Every prime factor of a part is at least the trial division bound,
    // so a part below its square is prime without a test.
    if (part.value < kTrialDivisionBound * kTrialDivisionBound || is_prime(part.value)) {
      add_prime_power(result, part.value, part.exponent);
    } else if (const int k = power_exponent(part.value, root); k > 1) {
      pending[size++] = {root, k * part.exponent, part.left_by_split};
    } else {
      const std::uint64_t d = find_divisor(part.value, part.left_by_split);
      assert(d > 1 && d < part.value && part.value % d == 0);
      pending[size++] = {d, part.exponent, true};
      pending[size++] = {part.value / d, part.exponent, true};
    }
    assert(size <= pending.size());
  }

  // Trial division records its primes in ascending order, all below those
  // of the cofactor; only the cofactor's few primes need placing, by
  // insertion, which for at most six of them beats a general sort.
  for (int i = first_of_cofactor + 1; i < result.count; ++i) {
    const PrimePower power = result.powers[static_cast<std::size_t>(i)];
    int j = i;
    for (; j > first_of_cofactor &&
           result.powers[static_cast<std::size_t>(j) - 1].prime > power.prime;
         --j) {
      result.powers[static_cast<std::size_t>(j)] = result.powers[static_cast<std::size_t>(j) - 1];
    }
    result.powers[static_cast<std::size_t>(j)] = power;
  }
  return result;
}

}  // namespace veldo
