#pragma once

#include <cstdint>

#include "decomposition/pair_table.hpp"

namespace veldo {

// Every pair a x b = n with 2 <= a <= b, each once, in ascending order of
// a + b. Precondition: n >= 1 (1 has no pair, and neither has a prime).
PairTable find_factor_pairs(std::uint64_t n);

}  // namespace veldo
