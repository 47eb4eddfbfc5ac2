#pragma once
// Exact integer square roots of 64-bit numbers.
//
// Method: the binary64 root, then at most a few unit corrections checked in
// 128-bit arithmetic. Cost: one hardware square root and a few
// multiplications. Why: a binary64 root alone is off by one for many
// arguments above 2^52, and a square root that is off by one loses or
// invents factor pairs.

#include <cstdint>

namespace veldo {

// floor(sqrt(n)) for every 64-bit n.
std::uint64_t integer_sqrt(std::uint64_t n);

// True when n = r * r for an integer r, which is then stored in `root`;
// `root` is left untouched otherwise.
bool is_perfect_square(std::uint64_t n, std::uint64_t& root);

}  // namespace veldo
