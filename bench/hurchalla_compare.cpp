// hurchalla/factoring's factorize, in its general mode on every kind and
// told to expect factors of about equal size
// (expect_arbitrary_size_factors = false) on the balanced semiprimes.

#include <cstdint>
#include <vector>

#include <hurchalla/factoring/factorize.h>

#include "bench/factorizer_compare.hpp"

namespace veldo::bench {
namespace {

std::vector<std::uint64_t> general(std::uint64_t n) {
  std::vector<std::uint64_t> factors;
  hurchalla::factorize(n, factors, true);
  return factors;
}

std::vector<std::uint64_t> semiprime_hint(std::uint64_t n) {
  std::vector<std::uint64_t> factors;
  hurchalla::factorize(n, factors, false);
  return factors;
}

}  // namespace

std::vector<Factorizer> hurchalla_factorizers() {
  return {{"hurchalla", general, any_shape},
          {"hurchalla, semiprime hint", semiprime_hint, balanced_semiprimes}};
}

}  // namespace veldo::bench
