#pragma once
// The numbers that the benchmarks time, each class from a fixed seed so
// that every run times the same numbers, and the per-number timing that
// gives each class its median.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "decomposition/factor_pairs.hpp"

namespace veldo::bench {

// N = p q with p, q random primes in [2^31, 3037000499]: every N lies in
// [2^62, 2^63) and its smaller factor is as large as the range allows.
const std::vector<std::uint64_t>& hard_semiprimes();

// The largest primes below 9 x 10^18.
const std::vector<std::uint64_t>& primes_near_9e18();

// p^2 for the largest primes p below 3037000499.
const std::vector<std::uint64_t>& squares_of_primes_near_3e9();

// Uniform random numbers in [10^decade, 10^(decade + 1)), the top decade
// cut at 8999999999999999999.
std::vector<std::uint64_t> random_in_decade(int decade);

// What every number of a kind is, for the peers that only split a number
// once: on a product of two primes their split is the whole
// factorization, and some are told whether the two are of a size.
enum class Shape { kAny, kBalancedSemiprime, kUnbalancedSemiprime };

// One kind of number of the comparison, each from its own fixed seed.
struct NumberKind {
  std::string name;
  std::vector<std::uint64_t> numbers;
  Shape shape;
};

// Every kind the comparison times; `seed` moves every kind to other
// numbers of the same shape (0 gives the default numbers).
std::vector<NumberKind> comparison_kinds(std::uint64_t seed);

// The time of search(n) for each n, in microseconds, sorted.
template <typename Search>
std::vector<double> sorted_micros(const std::vector<std::uint64_t>& numbers, Search search) {
  std::vector<double> micros;
  micros.reserve(numbers.size());
  for (const std::uint64_t n : numbers) {
    const auto start = std::chrono::steady_clock::now();
    auto result = search(n);
    benchmark::DoNotOptimize(result);
    const auto stop = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
  }
  std::sort(micros.begin(), micros.end());
  return micros;
}

// Times search(n) for each n, once per benchmark iteration, and reports the
// median and the largest time per number in microseconds.
template <typename Search>
void time_each(benchmark::State& state, const std::vector<std::uint64_t>& numbers, Search search) {
  std::vector<double> micros;
  for (auto _ : state) {
    const std::vector<double> run = sorted_micros(numbers, search);
    micros.insert(micros.end(), run.begin(), run.end());
  }
  std::sort(micros.begin(), micros.end());
  state.SetItemsProcessed(static_cast<std::int64_t>(micros.size()));
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["max_us"] = micros.back();
}

// Our search and another library's factorization over the same numbers in
// the same run: the first 2000 hard semiprimes, since the libraries take
// several hundred microseconds each. Reports both medians and the ratio
// ours / theirs under the counter names <name>_median_us, ours_over_<name>.
template <typename TheirFactorization>
void compare_with(benchmark::State& state, const char* name, TheirFactorization theirs) {
  const std::vector<std::uint64_t>& all = hard_semiprimes();
  const std::vector<std::uint64_t> numbers(all.begin(), all.begin() + 2000);
  const auto median = [](const std::vector<double>& micros) { return micros[micros.size() / 2]; };
  double ours_us = 0;
  double theirs_us = 0;
  for (auto _ : state) {
    ours_us =
        median(sorted_micros(numbers, [](std::uint64_t n) { return find_factor_pairs(n).size(); }));
    theirs_us = median(sorted_micros(numbers, theirs));
  }
  state.counters["ours_median_us"] = ours_us;
  state.counters[std::string(name) + "_median_us"] = theirs_us;
  state.counters[std::string("ours_over_") + name] = ours_us / theirs_us;
}

}  // namespace veldo::bench
