// The whole pair search (factorization, divisors, pairs) by class of
// number; each benchmark reports the median time per number.

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_numbers.hpp"
#include "decomposition/factor_pairs.hpp"
#include "factoring/factorize.hpp"

namespace veldo::bench {
namespace {

auto search = [](std::uint64_t n) { return find_factor_pairs(n).size(); };

void BM_HardSemiprimes(benchmark::State& state) { time_each(state, hard_semiprimes(), search); }
BENCHMARK(BM_HardSemiprimes)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PrimesNear9e18(benchmark::State& state) { time_each(state, primes_near_9e18(), search); }
BENCHMARK(BM_PrimesNear9e18)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_SquaresOfPrimesNear3e9(benchmark::State& state) {
  time_each(state, squares_of_primes_near_3e9(), search);
}
BENCHMARK(BM_SquaresOfPrimesNear3e9)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RandomInDecade(benchmark::State& state) {
  time_each(state, random_in_decade(static_cast<int>(state.range(0))), search);
}
BENCHMARK(BM_RandomInDecade)->DenseRange(0, 18)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MostDivisors(benchmark::State& state) {
  // 8976124847866176000 = 2^9 3^4 5^3 7^2 11 13 17 19 23 29 31 37:
  // 153,600 divisors, 76,799 pairs.
  time_each(state, {8976124847866176000ULL}, search);
}
BENCHMARK(BM_MostDivisors)->Iterations(200)->Unit(benchmark::kMillisecond);

// The factorization alone, to show how much of the search it takes.
void BM_HardSemiprimesFactorOnly(benchmark::State& state) {
  time_each(state, hard_semiprimes(), [](std::uint64_t n) { return factorize(n).count; });
}
BENCHMARK(BM_HardSemiprimesFactorOnly)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veldo::bench
