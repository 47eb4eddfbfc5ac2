#pragma once
// The smallest prime factor of every odd number below
// kSmallestFactorTableBound, as its place among the odd primes (3 is
// place 0), plus one; 0 for 1 and for the primes.
//
// Method: a sieve of Eratosthenes run by the compiler, each odd prime p
// below the square root of the bound marking its odd multiples from p^2,
// the larger primes first so that the smallest one's mark is the one left.
// Cost: one byte an odd number, 64 KiB, and none at run time.
// Why: a number below the bound is then factored by one load and one
// product a prime factor, where trial division tries every prime up to
// its square root, and its branch on each block of primes guesses wrong
// whenever the block holds a factor (doc/performance.md).

#include <array>
#include <cstddef>
#include <cstdint>

#include "factoring/small_primes.hpp"

namespace veldo {

inline constexpr std::uint64_t kSmallestFactorTableBound = std::uint64_t{1} << 17;

namespace smallest_factor_detail {

// The odd primes whose squares are below the bound: 3 to 359, 71 of them,
// so that a place fits in a byte beside the 0 of the primes.
constexpr std::size_t kSievingPrimes = [] {
  std::size_t count = 0;
  for (std::uint64_t p = 3; p * p < kSmallestFactorTableBound; p += 2) count += is_small_prime(p);
  return count;
}();
static_assert(kSievingPrimes < 255);

constexpr std::array<std::uint8_t, kSmallestFactorTableBound / 2> make_table() {
  std::array<std::uint64_t, kSievingPrimes> primes{};
  std::size_t count = 0;
  for (std::uint64_t p = 3; p * p < kSmallestFactorTableBound; p += 2) {
    if (is_small_prime(p)) primes[count++] = p;
  }
  std::array<std::uint8_t, kSmallestFactorTableBound / 2> table{};
  for (std::size_t place = count; place-- > 0;) {
    const std::uint64_t p = primes[place];
    for (std::uint64_t m = p * p; m < kSmallestFactorTableBound; m += 2 * p) {
      table[m / 2] = static_cast<std::uint8_t>(place + 1);
    }
  }
  return table;
}

}  // namespace smallest_factor_detail

// Entry m / 2 belongs to the odd number m. Defined in its own source,
// which the library links last, so that the 64 KiB lie after the small
// tables of the primality test, trial division and ECM rather than
// between them: a run that reads those then maps one stretch of pages,
// not two (doc/performance.md).
extern const std::array<std::uint8_t, kSmallestFactorTableBound / 2> kSmallestOddFactor;

}  // namespace veldo
