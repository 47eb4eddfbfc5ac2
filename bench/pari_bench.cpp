// The hard semiprimes through PARI's integer factorization, timed in the
// same run as ours, reported as the ratio ours / PARI.

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <pari/pari.h>

#include "bench/bench_numbers.hpp"
#include "decomposition/factor_pairs.hpp"

namespace veldo::bench {
namespace {

// The first 2000 of the hard semiprimes: PARI takes several hundred
// microseconds each.
std::vector<std::uint64_t> sample() {
  const std::vector<std::uint64_t>& all = hard_semiprimes();
  return {all.begin(), all.begin() + 2000};
}

long pari_factor_count(std::uint64_t n) {
  const pari_sp top = avma;
  const GEN f = Z_factor(utoi(static_cast<ulong>(n)));
  const long count = lg(gel(f, 1)) - 1;
  set_avma(top);
  return count;
}

void BM_HardSemiprimesVsPari(benchmark::State& state) {
  pari_init(8000000, 0);
  const std::vector<std::uint64_t> numbers = sample();
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    ours = median_micros(numbers,
                         [](std::uint64_t n) { return find_factor_pairs(n).small_factors.size(); });
    theirs = median_micros(numbers, pari_factor_count);
  }
  state.counters["ours_median_us"] = ours;
  state.counters["pari_median_us"] = theirs;
  state.counters["ours_over_pari"] = ours / theirs;
  pari_close();
}
BENCHMARK(BM_HardSemiprimesVsPari)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veldo::bench
