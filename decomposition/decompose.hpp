#pragma once

#include <cstdint>

namespace veldo {

// Writes the whole decomposition report of n to the console: the heading,
// one block per factor pair in ascending order of a + b, then the prime
// verdict or the numbered summary, which pauses for a key after every
// twenty lines. Precondition: 1 <= n <= kLargestNumber.
void decompose(std::uint64_t n);

}  // namespace veldo
