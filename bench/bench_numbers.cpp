#include "bench/bench_numbers.hpp"

#include <random>

#include "factoring/miller_rabin.hpp"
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

}  // namespace veldo::bench
