// PARI's integer factorization (Z_factor) on every kind, its stack set up
// once for the whole run, before any timing (in a cold run, in the child
// before its one call).

#include <cstdint>
#include <vector>

#include <pari/pari.h>

#include "bench/factorizer_compare.hpp"

namespace veldo::bench {
namespace {

std::vector<std::uint64_t> pari(std::uint64_t n) {
  const pari_sp top = avma;
  const GEN f = Z_factor(utoi(static_cast<ulong>(n)));
  std::vector<std::uint64_t> primes;
  const GEN p = gel(f, 1);
  const GEN e = gel(f, 2);
  for (long i = 1; i < lg(p); ++i) {
    for (long j = 0; j < itos(gel(e, i)); ++j) primes.push_back(itou(gel(p, i)));
  }
  set_avma(top);
  return primes;
}

void start_pari() { pari_init(8000000, 0); }

}  // namespace

std::vector<Factorizer> pari_factorizers() { return {{"PARI", pari, any_shape, start_pari}}; }

}  // namespace veldo::bench
