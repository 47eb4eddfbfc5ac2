// The walk over factor sums k from floor(2 sqrt(N)) to N, testing whether
// k^2 - 4N is a square, with exact arithmetic, beside the search from the
// factorization at the same N: the walk grows like N, the search does not.

#include <cstdint>

#include <benchmark/benchmark.h>

#include "decomposition/factor_pairs.hpp"
#include "factoring/integer_root.hpp"
#include "factoring/montgomery.hpp"

namespace veldo::bench {
namespace {

// Exact for N below 2^32: k <= N keeps k^2 - 4N below N^2 < 2^64, and the
// square test on it is exact.
std::uint64_t fermat_walk_pair_count(std::uint64_t n) {
  std::uint64_t count = 0;
  for (std::uint64_t k = integer_sqrt(4 * n); k <= n; ++k) {
    const uint128 k2 = static_cast<uint128>(k) * k;
    const uint128 four_n = static_cast<uint128>(4) * n;
    if (k2 < four_n) continue;  // only the first k, unless N is a square
    const std::uint64_t d = static_cast<std::uint64_t>(k2 - four_n);
    std::uint64_t s = 0;
    if (is_perfect_square(d, s)) ++count;
  }
  return count;
}

void BM_FermatWalk(benchmark::State& state) {
  const std::uint64_t n = static_cast<std::uint64_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(fermat_walk_pair_count(n));
}
BENCHMARK(BM_FermatWalk)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Arg(100000000)
    ->Unit(benchmark::kMillisecond);

void BM_SearchAtWalkSizes(benchmark::State& state) {
  const std::uint64_t n = static_cast<std::uint64_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(find_factor_pairs(n).size());
}
BENCHMARK(BM_SearchAtWalkSizes)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Arg(100000000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace veldo::bench
