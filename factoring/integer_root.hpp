#pragma once
// Exact integer roots of 64-bit numbers, and the tests for perfect powers.
//
// Method: square roots from the binary64 root, then at most a few unit
// corrections checked in exact integer arithmetic; higher roots by
// Newton's iteration in integers. A candidate for a k-th power is first
// held to the k-th power residues of a few small moduli, each a look-up in
// a 64-bit mask built at compile time.
// Cost: a square root is one hardware root and a few multiplications, a
// higher root O(log log n) steps of a division each; the residue test
// rejects all but about 1 in 4 non-squares, 1 in 50 non-cubes and 1 in 70
// non-fifth powers before any root is taken.
// Why: a binary64 root alone is off by one for many arguments above 2^52,
// and a root that is off by one loses or invents factor pairs. A power of a
// prime is split at once by its root, where rho and ECM would take their
// longest walks on it: the order of a curve or a map modulo p^k tells
// nothing more than modulo p.

#include <cstdint>

namespace veldo {

// floor(sqrt(n)) for every 64-bit n.
std::uint64_t integer_sqrt(std::uint64_t n);

// floor(n^(1/k)) for every 64-bit n and every k >= 1.
std::uint64_t integer_root(std::uint64_t n, int k);

// True when n = r * r for an integer r, which is then stored in `root`;
// `root` is left untouched otherwise.
bool is_perfect_square(std::uint64_t n, std::uint64_t& root);

// True when n = r^k for an integer r, which is then stored in `root`;
// `root` is left untouched otherwise. Precondition: k is 2, 3 or 5, the
// exponents whose residues it knows.
bool is_perfect_power(std::uint64_t n, int k, std::uint64_t& root);

}  // namespace veldo
