// veldo_primality_compare: our primality test beside other libraries' on
// the same numbers, width by width of the arithmetic, primes and
// composites apart. The composites have no prime factor below 1024, since
// trial division takes those before the factorizer ever asks: what is
// left is what the test is paid for. A call takes a few hundred
// nanoseconds, too little to time alone, so each round times one pass of
// each test over all the numbers of a row, in an order that rotates from
// round to round; the table gives the median over the rounds of the time
// per call, and the ratio ours / theirs taken within each round, its
// median and, in brackets, its range.
//
// Usage: veldo_primality_compare [rounds] [seed]   (defaults 9 and 0)

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/median.hpp"
#include "bench/primality_compare.hpp"
#include "factoring/baillie_psw.hpp"

namespace veldo::bench {
namespace {

constexpr std::size_t kPerRow = 2000;
constexpr std::uint64_t kSeed = 20261222;

bool ours(std::uint64_t n) { return is_prime(n); }

bool has_factor_below_1024(std::uint64_t n) {
  for (std::uint64_t p = 2; p < 1024; ++p) {
    if (n % p == 0) return true;
  }
  return false;
}

struct Row {
  int bits;
  bool primes;
  std::vector<std::uint64_t> numbers;
};

// kPerRow odd numbers of exactly `bits` bits of each sort, for 21 <= bits
// <= 63: the test's domain ends at 2^63, and a composite with no prime
// factor below 1024 is at least 1031^2 > 2^20.
std::vector<Row> rows_of_width(int bits, std::mt19937_64& rng) {
  const std::uint64_t low = std::uint64_t{1} << (bits - 1);
  const std::uint64_t high = (std::uint64_t{1} << bits) - 1;
  std::uniform_int_distribution<std::uint64_t> pick(low, high);
  Row primes{bits, true, {}};
  Row composites{bits, false, {}};
  while (primes.numbers.size() < kPerRow || composites.numbers.size() < kPerRow) {
    const std::uint64_t n = pick(rng) | 1;
    if (has_factor_below_1024(n)) continue;
    Row& row = is_prime(n) ? primes : composites;
    if (row.numbers.size() < kPerRow) row.numbers.push_back(n);
  }
  return {primes, composites};
}

// Nanoseconds a call, over one pass of the row.
double time_pass(const PrimalityTest& test, const std::vector<std::uint64_t>& numbers) {
  int found = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const std::uint64_t n : numbers) found += test.is_prime(n) ? 1 : 0;
  const auto stop = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(found);
  return std::chrono::duration<double, std::nano>(stop - start).count() /
         static_cast<double>(numbers.size());
}

int run(int rounds, std::uint64_t seed) {
  std::vector<PrimalityTest> tests = {{"veldo", ours}};
#ifdef VELDO_BENCH_WITH_HURCHALLA
  for (const PrimalityTest& t : hurchalla_primality_tests()) tests.push_back(t);
#endif
  std::mt19937_64 rng(kSeed + seed);
  std::vector<Row> rows;
  for (const int bits : {24, 28, 31, 32, 33, 34, 36, 38, 40, 42, 44, 46, 48, 52, 56, 60, 62, 63}) {
    for (Row& row : rows_of_width(bits, rng)) rows.push_back(std::move(row));
  }

  std::printf("%d rounds, seed %llu, %zu numbers a row\n\n", rounds,
              static_cast<unsigned long long>(seed), kPerRow);
  std::printf("| bits | numbers | peer | ours ns | theirs ns | ours / theirs |\n");
  std::printf("| --- | --- | --- | --- | --- | --- |\n");
  for (const Row& row : rows) {
    const char* sort = row.primes ? "primes" : "composites";
    // Every test must agree with the row's sort before its time means
    // anything.
    for (const PrimalityTest& t : tests) {
      for (const std::uint64_t n : row.numbers) {
        if (t.is_prime(n) != row.primes) {
          std::fprintf(stderr, "%s: wrong answer for %llu\n", t.name.c_str(),
                       static_cast<unsigned long long>(n));
          return 1;
        }
      }
    }
    std::vector<std::vector<double>> ns(tests.size());
    for (int r = 0; r < rounds; ++r) {
      for (std::size_t k = 0; k < tests.size(); ++k) {
        const std::size_t i = (k + static_cast<std::size_t>(r)) % tests.size();
        ns[i].push_back(time_pass(tests[i], row.numbers));
      }
    }
    if (tests.size() == 1) {
      std::printf("| %d | %s | (none) | %.1f | | |\n", row.bits, sort, median_of(ns[0]));
    }
    for (std::size_t i = 1; i < tests.size(); ++i) {
      std::vector<double> ratios;
      for (std::size_t r = 0; r < ns[i].size(); ++r) ratios.push_back(ns[0][r] / ns[i][r]);
      std::sort(ratios.begin(), ratios.end());
      std::printf("| %d | %s | %s | %.1f | %.1f | %.2f (%.2f-%.2f) |\n", row.bits, sort,
                  tests[i].name.c_str(), median_of(ns[0]), median_of(ns[i]), median_of(ratios),
                  ratios.front(), ratios.back());
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace veldo::bench

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
  const long long seed = argc > 2 ? std::atoll(argv[2]) : 0;
  if (rounds < 1 || seed < 0) {
    std::fprintf(stderr, "usage: veldo_primality_compare [rounds >= 1] [seed >= 0]\n");
    return 2;
  }
  return veldo::bench::run(rounds, static_cast<std::uint64_t>(seed));
}
