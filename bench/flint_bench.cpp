// The hard semiprimes through FLINT's n_factor, timed in the same run as
// ours, reported as the ratio ours / FLINT.

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <flint/ulong_extras.h>

#include "bench/bench_numbers.hpp"
#include "decomposition/factor_pairs.hpp"

namespace veldo::bench {
namespace {

// The first 2000 of the hard semiprimes: FLINT takes several hundred
// microseconds each.
std::vector<std::uint64_t> sample() {
  const std::vector<std::uint64_t>& all = hard_semiprimes();
  return {all.begin(), all.begin() + 2000};
}

int flint_factor_count(std::uint64_t n) {
  n_factor_t factors;
  n_factor_init(&factors);
  n_factor(&factors, static_cast<mp_limb_t>(n), 0);
  return factors.num;
}

void BM_HardSemiprimesVsFlint(benchmark::State& state) {
  const std::vector<std::uint64_t> numbers = sample();
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    ours = median_micros(numbers,
                         [](std::uint64_t n) { return find_factor_pairs(n).small_factors.size(); });
    theirs = median_micros(numbers, flint_factor_count);
  }
  state.counters["ours_median_us"] = ours;
  state.counters["flint_median_us"] = theirs;
  state.counters["ours_over_flint"] = ours / theirs;
}
BENCHMARK(BM_HardSemiprimesVsFlint)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veldo::bench
