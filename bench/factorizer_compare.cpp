// veldo_factorizer_compare: our factorization beside other libraries' on
// the same 10,000 hard semiprimes, in one process. Each round times every
// factorizer over all the numbers, one number at a time, starting with a
// different factorizer each round so that no one always runs first on a
// warm or a cold machine; the table gives, for each, the median over the
// rounds of the mean and of the median time per number, the spread of the
// rounds, and the ratios ours / theirs taken within each round.
//
// Usage: veldo_factorizer_compare [rounds]   (default 5)

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_numbers.hpp"
#include "bench/factorizer_compare.hpp"
#include "factoring/factorize.hpp"

namespace veldo::bench {
namespace {

std::vector<std::uint64_t> ours(std::uint64_t n) {
  const Factorization f = factorize(n);
  std::vector<std::uint64_t> primes;
  for (int i = 0; i < f.count; ++i) {
    for (int e = 0; e < f.powers[static_cast<std::size_t>(i)].exponent; ++e) {
      primes.push_back(f.powers[static_cast<std::size_t>(i)].prime);
    }
  }
  return primes;
}

// Every factorizer must give back n as a product of two factors above 2^31
// before its times mean anything.
bool checks_out(const Factorizer& f, const std::vector<std::uint64_t>& numbers) {
  for (const std::uint64_t n : numbers) {
    std::vector<std::uint64_t> factors = f.factor(n);
    std::sort(factors.begin(), factors.end());
    if (factors.size() != 2 || factors[0] < (std::uint64_t{1} << 31) ||
        factors[0] * factors[1] != n) {
      std::fprintf(stderr, "%s: wrong factors of %llu\n", f.name.c_str(),
                   static_cast<unsigned long long>(n));
      return false;
    }
  }
  return true;
}

struct Round {
  double mean;
  double median;
};

Round time_round(const Factorizer& f, const std::vector<std::uint64_t>& numbers) {
  std::vector<double> micros;
  micros.reserve(numbers.size());
  for (const std::uint64_t n : numbers) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::uint64_t> factors = f.factor(n);
    benchmark::DoNotOptimize(factors.data());
    const auto stop = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
  }
  const double mean = std::accumulate(micros.begin(), micros.end(), 0.0) /
                      static_cast<double>(micros.size());
  std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(micros.size() / 2),
                   micros.end());
  return {mean, micros[micros.size() / 2]};
}

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string spread(std::vector<double> v, int digits) {
  std::sort(v.begin(), v.end());
  char text[64];
  std::snprintf(text, sizeof text, "%.*f-%.*f", digits, v.front(), digits, v.back());
  return text;
}

int run(int rounds) {
  std::vector<Factorizer> factorizers = {{"veldo", ours}};
#ifdef VELDO_BENCH_WITH_HURCHALLA
  for (const Factorizer& f : hurchalla_factorizers()) factorizers.push_back(f);
#endif
#ifdef VELDO_BENCH_WITH_MICROECM
  for (const Factorizer& f : microecm_factorizers()) factorizers.push_back(f);
#endif
  const std::vector<std::uint64_t>& numbers = hard_semiprimes();
  for (const Factorizer& f : factorizers) {
    if (!checks_out(f, numbers)) return 1;
  }

  const std::size_t count = factorizers.size();
  std::vector<std::vector<Round>> results(count);
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = (k + static_cast<std::size_t>(r)) % count;
      results[i].push_back(time_round(factorizers[i], numbers));
    }
  }

  std::printf("%zu products of two random primes in [2^31, 3037000499], %d rounds\n\n",
              numbers.size(), rounds);
  std::printf("| factorizer | mean us | rounds | median us | rounds | ours / theirs, mean | "
              "ours / theirs, median |\n");
  std::printf("| --- | --- | --- | --- | --- | --- | --- |\n");
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<double> means;
    std::vector<double> medians;
    std::vector<double> mean_ratios;
    std::vector<double> median_ratios;
    for (std::size_t r = 0; r < results[i].size(); ++r) {
      means.push_back(results[i][r].mean);
      medians.push_back(results[i][r].median);
      mean_ratios.push_back(results[0][r].mean / results[i][r].mean);
      median_ratios.push_back(results[0][r].median / results[i][r].median);
    }
    std::string mean_ratio = "";
    std::string median_ratio = "";
    if (i > 0) {
      char text[64];
      std::snprintf(text, sizeof text, "%.2f (%s)", median_of(mean_ratios),
                    spread(mean_ratios, 2).c_str());
      mean_ratio = text;
      std::snprintf(text, sizeof text, "%.2f (%s)", median_of(median_ratios),
                    spread(median_ratios, 2).c_str());
      median_ratio = text;
    }
    std::printf("| %s | %.1f | %s | %.1f | %s | %s | %s |\n", factorizers[i].name.c_str(),
                median_of(means), spread(means, 1).c_str(), median_of(medians),
                spread(medians, 1).c_str(), mean_ratio.c_str(), median_ratio.c_str());
  }
  return 0;
}

}  // namespace
}  // namespace veldo::bench

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (rounds < 1) {
    std::fprintf(stderr, "usage: veldo_factorizer_compare [rounds >= 1]\n");
    return 2;
  }
  return veldo::bench::run(rounds);
}
