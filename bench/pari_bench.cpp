// The hard semiprimes through PARI's integer factorization, timed in the
// same run as ours, reported as the ratio ours / PARI.

#include <cstdint>

#include <benchmark/benchmark.h>
#include <pari/pari.h>

#include "bench/bench_numbers.hpp"

namespace veldo::bench {
namespace {

long pari_factor_count(std::uint64_t n) {
  const pari_sp top = avma;
  const GEN f = Z_factor(utoi(static_cast<ulong>(n)));
  const long count = lg(gel(f, 1)) - 1;
  set_avma(top);
  return count;
}

void BM_HardSemiprimesVsPari(benchmark::State& state) {
  pari_init(8000000, 0);
  compare_with(state, "pari", pari_factor_count);
  pari_close();
}
BENCHMARK(BM_HardSemiprimesVsPari)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veldo::bench
