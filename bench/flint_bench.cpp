// The hard semiprimes through FLINT's n_factor, timed in the same run as
// ours, reported as the ratio ours / FLINT.

#include <cstdint>

#include <benchmark/benchmark.h>
#include <flint/ulong_extras.h>

#include "bench/bench_numbers.hpp"

namespace veldo::bench {
namespace {

int flint_factor_count(std::uint64_t n) {
  n_factor_t factors;
  n_factor_init(&factors);
  n_factor(&factors, static_cast<mp_limb_t>(n), 0);
  return factors.num;
}

void BM_HardSemiprimesVsFlint(benchmark::State& state) {
  compare_with(state, "flint", flint_factor_count);
}
BENCHMARK(BM_HardSemiprimesVsFlint)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veldo::bench
