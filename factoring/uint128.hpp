#pragma once
// The unsigned 128-bit integer that holds a full 64 x 64-bit product, and
// the remainder of one by a 64-bit number.
//
// GCC and Clang provide it on every 64-bit target; __extension__ keeps
// -Wpedantic quiet about a type that ISO C++ does not name.

#include <cstdint>

namespace veldo {

__extension__ typedef unsigned __int128 uint128;

// (high 2^64 + low) mod n. Precondition: high < n, so that the quotient
// fits in 64 bits. On x86-64 that is one divq, where the % of a uint128
// is a call to libgcc's __umodti3, a general 128-bit division: in a run,
// whose first factorization finds none of it in a cache, its code was
// four lines more to read for every modulus set up (doc/performance.md).
inline std::uint64_t remainder_of_wide(std::uint64_t high, std::uint64_t low, std::uint64_t n) {
#if defined(__x86_64__)
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
  __asm__("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(n) : "cc");
  return remainder;
#else
  return static_cast<std::uint64_t>(((static_cast<uint128>(high) << 64) | low) % n);
#endif
}

}  // namespace veldo
