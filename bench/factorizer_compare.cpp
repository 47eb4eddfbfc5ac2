// veldo_factorizer_compare: our factorization beside other libraries' on
// the same numbers of every kind (bench_numbers.hpp), in one process, and
// one table of the results. For each kind, each round times every
// factorizer that runs on that kind over all its numbers, one number at a
// time, starting with a different factorizer each round so that no one
// always runs first on a warm or a cold cache. Each time has the cost of
// reading the clock, measured beforehand, taken off. The table gives, for
// each kind and peer, the median over the rounds of the mean and of the
// median time per number, ours beside theirs, and the ratio ours / theirs
// taken within each round, its median and its range over the rounds.
//
// Usage: veldo_factorizer_compare [rounds] [seed]   (defaults 5 and 0)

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
#include "bench/median.hpp"
#include "factoring/factorize.hpp"
#include "factoring/baillie_psw.hpp"
#include "factoring/uint128.hpp"

namespace veldo::bench {
namespace {

std::vector<std::uint64_t> ours(std::uint64_t n) {
  // Room for every prime of a 64-bit number at once, as the peers that
  // fill a vector reserve it, and each prime power written as one run.
  std::vector<std::uint64_t> primes;
  primes.reserve(64);
  const Factorization f = factorize(n);
  for (int i = 0; i < f.count; ++i) {
    const PrimePower power = f.powers[static_cast<std::size_t>(i)];
    primes.insert(primes.end(), static_cast<std::size_t>(power.exponent), power.prime);
  }
  return primes;
}

// Every factorizer must give back n as a product of primes before its
// times mean anything.
bool checks_out(const Factorizer& f, const NumberKind& kind) {
  for (const std::uint64_t n : kind.numbers) {
    const std::vector<std::uint64_t> factors = f.factor(n);
    uint128 product = 1;
    bool primes = true;
    for (const std::uint64_t p : factors) {
      product *= p;
      primes = primes && is_prime(p);
    }
    if (!primes || product != n) {
      std::fprintf(stderr, "%s: wrong factors of %llu (%s)\n", f.name.c_str(),
                   static_cast<unsigned long long>(n), kind.name.c_str());
      return false;
    }
  }
  return true;
}

// The median cost of reading the clock twice around nothing.
double clock_cost_us() {
  std::vector<double> micros(20001);
  for (double& t : micros) {
    const auto start = std::chrono::steady_clock::now();
    const auto stop = std::chrono::steady_clock::now();
    t = std::chrono::duration<double, std::micro>(stop - start).count();
  }
  std::nth_element(micros.begin(), micros.begin() + 10000, micros.end());
  return micros[10000];
}

struct Round {
  double mean;
  double median;
};

Round time_round(const Factorizer& f, const std::vector<std::uint64_t>& numbers, double clock_us) {
  std::vector<double> micros;
  micros.reserve(numbers.size());
  for (const std::uint64_t n : numbers) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::uint64_t> factors = f.factor(n);
    benchmark::DoNotOptimize(factors.data());
    const auto stop = std::chrono::steady_clock::now();
    micros.push_back(
        std::max(0.0, std::chrono::duration<double, std::micro>(stop - start).count() - clock_us));
  }
  const double mean =
      std::accumulate(micros.begin(), micros.end(), 0.0) / static_cast<double>(micros.size());
  std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(micros.size() / 2),
                   micros.end());
  return {mean, micros[micros.size() / 2]};
}

std::string ratio_text(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  char text[64];
  std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", median_of(v), v.front(), v.back());
  return text;
}

int run(int rounds, std::uint64_t seed) {
  std::vector<Factorizer> peers;
#ifdef VELDO_BENCH_WITH_HURCHALLA
  for (const Factorizer& f : hurchalla_factorizers()) peers.push_back(f);
#endif
#ifdef VELDO_BENCH_WITH_MICROECM
  for (const Factorizer& f : microecm_factorizers()) peers.push_back(f);
#endif
#ifdef VELDO_BENCH_WITH_PARI
  for (const Factorizer& f : pari_factorizers()) peers.push_back(f);
#endif
  const Factorizer veldo{"veldo", ours, any_shape};
  const std::vector<NumberKind> kinds = comparison_kinds(seed);
  const double clock_us = clock_cost_us();

  std::printf("%d rounds, seed %llu, %.3f us of clock reading taken off each time\n\n", rounds,
              static_cast<unsigned long long>(seed), clock_us);
  std::printf(
      "| kind | numbers | peer | ours mean us | theirs mean us | ours / theirs, mean | "
      "ours median us | theirs median us | ours / theirs, median |\n");
  std::printf("| --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
  for (const NumberKind& kind : kinds) {
    std::vector<Factorizer> runners = {veldo};
    if (!checks_out(veldo, kind)) return 1;
    for (const Factorizer& f : peers) {
      // A peer that gets a number wrong is left out of the kind, and the
      // table says so; a wrong answer of ours stops the run.
      if (!f.runs_on(kind.shape)) continue;
      if (checks_out(f, kind)) {
        runners.push_back(f);
      } else {
        std::printf("| %s | %zu | %s | wrong factors, not timed | | | | | |\n", kind.name.c_str(),
                    kind.numbers.size(), f.name.c_str());
      }
    }
    const std::size_t count = runners.size();
    std::vector<std::vector<Round>> results(count);
    for (int r = 0; r < rounds; ++r) {
      for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = (k + static_cast<std::size_t>(r)) % count;
        results[i].push_back(time_round(runners[i], kind.numbers, clock_us));
      }
    }
    std::vector<double> our_means;
    std::vector<double> our_medians;
    for (const Round& round : results[0]) {
      our_means.push_back(round.mean);
      our_medians.push_back(round.median);
    }
    if (count == 1) {
      std::printf("| %s | %zu | (none) | %.3f | | | %.3f | | |\n", kind.name.c_str(),
                  kind.numbers.size(), median_of(our_means), median_of(our_medians));
    }
    for (std::size_t i = 1; i < count; ++i) {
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
      std::printf("| %s | %zu | %s | %.3f | %.3f | %s | %.3f | %.3f | %s |\n", kind.name.c_str(),
                  kind.numbers.size(), runners[i].name.c_str(), median_of(our_means),
                  median_of(means), ratio_text(mean_ratios).c_str(), median_of(our_medians),
                  median_of(medians), ratio_text(median_ratios).c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace veldo::bench

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const long long seed = argc > 2 ? std::atoll(argv[2]) : 0;
  if (rounds < 1 || seed < 0) {
    std::fprintf(stderr, "usage: veldo_factorizer_compare [rounds >= 1] [seed >= 0]\n");
    return 2;
  }
  return veldo::bench::run(rounds, static_cast<std::uint64_t>(seed));
}
