// yafu's micro-ECM, which splits n once: on a product of two primes its
// factor and the cofactor are the whole factorization, with no primality
// test on either (which ours and the others do pay). Its semiprime mode
// (is_arbitrary = 0) is for n with no small factor, which the balanced
// products are; on the unbalanced ones it runs in its arbitrary mode, whose
// small curves come first.

#include <cstdint>
#include <vector>

#include "bench/factorizer_compare.hpp"

extern "C" std::uint64_t getfactor_uecm(std::uint64_t q64, int is_arbitrary, std::uint64_t* pran);

namespace veldo::bench {
namespace {

std::uint64_t state = 0;  // micro-ECM's random sequence, seeded once

// It gives up on a few numbers in ten thousand (it returns 1 after its
// last curve); a caller that needs the factor calls it again, with the
// random sequence moved on, and so does this one, the calls all timed.
constexpr int kAttempts = 10;

std::vector<std::uint64_t> split(std::uint64_t n, int arbitrary) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::uint64_t f = getfactor_uecm(n, arbitrary, &state);
    if (f > 1 && f < n) return {f, n / f};
  }
  return {n};
}

std::vector<std::uint64_t> arbitrary(std::uint64_t n) { return split(n, 1); }
std::vector<std::uint64_t> semiprime(std::uint64_t n) { return split(n, 0); }

}  // namespace

std::vector<Factorizer> microecm_factorizers() {
  return {{"micro-ECM, semiprime", semiprime, balanced_semiprimes},
          {"micro-ECM, arbitrary", arbitrary, unbalanced_semiprimes}};
}

}  // namespace veldo::bench
