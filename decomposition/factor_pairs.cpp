#include "decomposition/factor_pairs.hpp"

#include <cassert>

#include "decomposition/divisor_pairs.hpp"
#include "factoring/factorize.hpp"

namespace veldo {

PairTable find_factor_pairs(std::uint64_t n) {
  assert(n >= 1 && n < (std::uint64_t{1} << 63));
  return pairs_from_factorization(n, factorize(n));
}

}  // namespace veldo
