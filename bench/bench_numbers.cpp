#include "bench/bench_numbers.hpp"

#include <cmath>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>

#include "factoring/baillie_psw.hpp"
#include "numbers/decimal.hpp"

namespace veldo::bench {
namespace {

constexpr std::uint64_t kSeed = 20261221;

// Products and powers are formed wide, so that one past the range is seen
// as such before it is narrowed.
__extension__ typedef unsigned __int128 uint128;

std::uint64_t random_prime(std::mt19937_64& rng, std::uint64_t low, std::uint64_t high) {
  std::uniform_int_distribution<std::uint64_t> pick(low, high);
  for (;;) {
    const std::uint64_t p = pick(rng);
    if (is_prime(p)) return p;
  }
}

// Primes downward from `start`, `count` of them.
std::vector<std::uint64_t> primes_below(std::uint64_t start, std::size_t count) {
  std::vector<std::uint64_t> primes;
  for (std::uint64_t p = start; primes.size() < count; --p) {
    if (is_prime(p)) primes.push_back(p);
  }
  return primes;
}

}  // namespace

const std::vector<std::uint64_t>& hard_semiprimes() {
  static const std::vector<std::uint64_t> numbers = [] {
    std::mt19937_64 rng(kSeed);
    std::vector<std::uint64_t> v;
    for (int i = 0; i < 10000; ++i) {
      v.push_back(random_prime(rng, std::uint64_t{1} << 31, 3037000499) *
                  random_prime(rng, std::uint64_t{1} << 31, 3037000499));
    }
    return v;
  }();
  return numbers;
}

const std::vector<std::uint64_t>& primes_near_9e18() {
  static const std::vector<std::uint64_t> numbers = primes_below(kLargestNumber, 1000);
  return numbers;
}

const std::vector<std::uint64_t>& squares_of_primes_near_3e9() {
  static const std::vector<std::uint64_t> numbers = [] {
    std::vector<std::uint64_t> v = primes_below(3037000499, 1000);
    for (std::uint64_t& p : v) p *= p;
    return v;
  }();
  return numbers;
}

std::vector<std::uint64_t> random_in_decade(int decade) {
  std::uint64_t low = 1;
  for (int i = 0; i < decade; ++i) low *= 10;
  const std::uint64_t high = decade >= 18 ? kLargestNumber : low * 10 - 1;
  std::mt19937_64 rng(kSeed + static_cast<std::uint64_t>(decade));
  std::uniform_int_distribution<std::uint64_t> pick(low, high);
  std::vector<std::uint64_t> v(1000);
  for (std::uint64_t& n : v) n = pick(rng);
  return v;
}

namespace {

// Uniform numbers in each decade from 10^first to 10^(last + 1), `count`
// from each, the top decade cut at kLargestNumber.
std::vector<std::uint64_t> random_in_decades(std::mt19937_64& rng, int first, int last,
                                             std::size_t count) {
  std::vector<std::uint64_t> v;
  for (int decade = first; decade <= last; ++decade) {
    std::uint64_t low = 1;
    for (int i = 0; i < decade; ++i) low *= 10;
    const std::uint64_t high = decade >= 18 ? kLargestNumber : low * 10 - 1;
    std::uniform_int_distribution<std::uint64_t> pick(low, high);
    for (std::size_t i = 0; i < count; ++i) v.push_back(pick(rng));
  }
  return v;
}

// Products of one random prime from each [low, high] of `ranges`.
std::vector<std::uint64_t> products_of_primes(
    std::mt19937_64& rng, std::size_t count,
    std::initializer_list<std::pair<std::uint64_t, std::uint64_t>> ranges) {
  std::vector<std::uint64_t> v;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t n = 1;
    for (const auto& [low, high] : ranges) n *= random_prime(rng, low, high);
    v.push_back(n);
  }
  return v;
}

// The primes whose products of two lie in [2^(bits - 1), 2^bits) for an
// even bits: from ceil(2^((bits - 1) / 2)) to 2^(bits / 2) - 1.
std::pair<std::uint64_t, std::uint64_t> balanced_range(int bits) {
  const double low = std::ceil(std::sqrt(std::ldexp(1.0, bits - 1)));
  const double high = std::ldexp(1.0, bits / 2) - 1;  // bits even
  return {static_cast<std::uint64_t>(low), static_cast<std::uint64_t>(high)};
}

// Prime powers p^k with p a random prime from 1031 (the first above the
// trial division's bound) to the largest whose k-th power is below
// kLargestNumber.
std::vector<std::uint64_t> prime_powers(std::mt19937_64& rng, std::size_t count, int k) {
  std::uint64_t high = 1031;
  const auto power = [k](std::uint64_t p) {
    uint128 n = 1;
    for (int i = 0; i < k; ++i) n *= p;
    return n;
  };
  while (power(high + 1) <= kLargestNumber) ++high;
  std::vector<std::uint64_t> v;
  for (std::size_t i = 0; i < count; ++i) {
    v.push_back(static_cast<std::uint64_t>(power(random_prime(rng, 1031, high))));
  }
  return v;
}

// Products that trial division by the primes below 1024 leaves whole:
// `small` primes of [1031, 65521], the primes above 2^10 and below 2^16,
// times, with `large`, one random prime from 2^20 to as much as keeps the
// product at most kLargestNumber. Four small primes are drawn again until
// their product is in range.
std::vector<std::uint64_t> leftover_small_primes(std::mt19937_64& rng, std::size_t count, int small,
                                                 bool large) {
  std::vector<std::uint64_t> v;
  while (v.size() < count) {
    uint128 n = 1;
    for (int i = 0; i < small; ++i) n *= random_prime(rng, 1031, 65521);
    if (large) {
      const std::uint64_t high = kLargestNumber / static_cast<std::uint64_t>(n);
      if (high < (std::uint64_t{1} << 20)) continue;
      n *= random_prime(rng, std::uint64_t{1} << 20, high);
    }
    if (n <= kLargestNumber) v.push_back(static_cast<std::uint64_t>(n));
  }
  return v;
}

}  // namespace

std::vector<NumberKind> comparison_kinds(std::uint64_t seed) {
  std::vector<NumberKind> kinds;
  // Each kind's own stream, numbered so that a kind added later leaves the
  // numbers of the others as they were.
  const auto rng_for = [&](std::uint64_t k) { return std::mt19937_64(kSeed + 1000 * seed + k); };
  {
    auto rng = rng_for(0);
    kinds.push_back({"random 10^1..10^8", random_in_decades(rng, 1, 7, 300), Shape::kAny});
  }
  {
    auto rng = rng_for(1);
    kinds.push_back({"random 10^8..10^11", random_in_decades(rng, 8, 10, 700), Shape::kAny});
  }
  {
    auto rng = rng_for(2);
    kinds.push_back({"random 10^11..10^13", random_in_decades(rng, 11, 12, 1000), Shape::kAny});
  }
  {
    auto rng = rng_for(3);
    kinds.push_back({"random 10^13..10^16", random_in_decades(rng, 13, 15, 700), Shape::kAny});
  }
  {
    auto rng = rng_for(4);
    kinds.push_back({"random 10^16..9e18", random_in_decades(rng, 16, 18, 700), Shape::kAny});
  }
  // The primes downward from a start that the seed moves.
  kinds.push_back(
      {"primes near 9e18", primes_below(kLargestNumber - 1000000000 * seed, 1000), Shape::kAny});
  {
    auto rng = rng_for(6);
    kinds.push_back({"p q r, primes near 2^21",
                     products_of_primes(
                         rng, 2000, {{1900000, 2080000}, {1900000, 2080000}, {1900000, 2080000}}),
                     Shape::kAny});
  }
  {
    auto rng = rng_for(7);
    kinds.push_back({"p q, p near 2^20, q near 2^42",
                     products_of_primes(rng, 2000,
                                        {{std::uint64_t{1} << 19, (std::uint64_t{1} << 20) - 1},
                                         {std::uint64_t{1} << 42, (std::uint64_t{1} << 43) - 1}}),
                     Shape::kUnbalancedSemiprime});
  }
  // Balanced products at every even width, from where rho alone is cheap
  // to one bit below the hard semiprimes; 32, 40 and 48 bits keep the
  // streams they always had.
  for (int bits = 30; bits <= 62; bits += 2) {
    const std::uint64_t k = bits == 32 ? 8 : bits == 40 ? 9 : bits == 48 ? 10 : 100 + bits;
    auto rng = rng_for(k);
    const auto range = balanced_range(bits);
    kinds.push_back({"p q balanced, " + std::to_string(bits) + "-bit N",
                     products_of_primes(rng, 2000, {range, range}), Shape::kBalancedSemiprime});
  }
  {
    auto rng = rng_for(11);
    kinds.push_back({"p q, both in [2^31, 3037000499]",
                     products_of_primes(rng, 5000,
                                        {{std::uint64_t{1} << 31, 3037000499},
                                         {std::uint64_t{1} << 31, 3037000499}}),
                     Shape::kBalancedSemiprime});
  }
  {
    auto rng = rng_for(12);
    kinds.push_back({"p^3, p >= 1031 prime", prime_powers(rng, 1000, 3), Shape::kAny});
  }
  {
    auto rng = rng_for(13);
    kinds.push_back({"p^4, p >= 1031 prime", prime_powers(rng, 1000, 4), Shape::kAny});
  }
  {
    auto rng = rng_for(14);
    kinds.push_back({"p q r, p, q in [2^10, 2^16], r > 2^20",
                     leftover_small_primes(rng, 1000, 2, true), Shape::kAny});
  }
  {
    auto rng = rng_for(15);
    kinds.push_back(
        {"p q s t, all in [2^10, 2^16]", leftover_small_primes(rng, 1000, 4, false), Shape::kAny});
  }
  return kinds;
}

}  // namespace veldo::bench
