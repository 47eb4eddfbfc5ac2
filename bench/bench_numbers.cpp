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

}  // namespace

std::vector<NumberKind> comparison_kinds(std::uint64_t seed) {
  std::vector<NumberKind> kinds;
  std::uint64_t k = 0;
  const auto rng_for = [&] { return std::mt19937_64(kSeed + 1000 * seed + k++); };
  {
    auto rng = rng_for();
    kinds.push_back({"random 10^1..10^8", random_in_decades(rng, 1, 7, 300), Shape::kAny});
  }
  {
    auto rng = rng_for();
    kinds.push_back({"random 10^8..10^11", random_in_decades(rng, 8, 10, 700), Shape::kAny});
  }
  {
    auto rng = rng_for();
    kinds.push_back({"random 10^11..10^13", random_in_decades(rng, 11, 12, 1000), Shape::kAny});
  }
  {
    auto rng = rng_for();
    kinds.push_back({"random 10^13..10^16", random_in_decades(rng, 13, 15, 700), Shape::kAny});
  }
  {
    auto rng = rng_for();
    kinds.push_back({"random 10^16..9e18", random_in_decades(rng, 16, 18, 700), Shape::kAny});
  }
  {
    // The primes downward from a start that the seed moves.
    kinds.push_back(
        {"primes near 9e18", primes_below(kLargestNumber - 1000000000 * seed, 1000), Shape::kAny});
    ++k;
  }
  {
    auto rng = rng_for();
    kinds.push_back({"p q r, primes near 2^21",
                     products_of_primes(
                         rng, 2000, {{1900000, 2080000}, {1900000, 2080000}, {1900000, 2080000}}),
                     Shape::kAny});
  }
  {
    auto rng = rng_for();
    kinds.push_back({"p q, p near 2^20, q near 2^42",
                     products_of_primes(rng, 2000,
                                        {{std::uint64_t{1} << 19, (std::uint64_t{1} << 20) - 1},
                                         {std::uint64_t{1} << 42, (std::uint64_t{1} << 43) - 1}}),
                     Shape::kUnbalancedSemiprime});
  }
  for (const int bits : {32, 40, 48}) {
    auto rng = rng_for();
    const auto range = balanced_range(bits);
    kinds.push_back({"p q balanced, " + std::to_string(bits) + "-bit N",
                     products_of_primes(rng, 2000, {range, range}), Shape::kBalancedSemiprime});
  }
  {
    auto rng = rng_for();
    kinds.push_back({"p q, both in [2^31, 3037000499]",
                     products_of_primes(rng, 5000,
                                        {{std::uint64_t{1} << 31, 3037000499},
                                         {std::uint64_t{1} << 31, 3037000499}}),
                     Shape::kBalancedSemiprime});
  }
  return kinds;
}

}  // namespace veldo::bench
