// The pair search for any N from 1 to 8999999999999999999. Every pair must
// multiply to N, 2 <= a <= b, the small factors must descend strictly (which
// is the ascending order of a + b), and the count must be that of the
// divisors of N up to sqrt(N), less the divisor 1. That count comes from
// factorize, whose result is checked here first on its own: the powers
// multiply to N and every prime passes a Miller-Rabin test of this file's
// own, in 128-bit remainders.
//
// Input: a decimal text that parse_number accepts is N itself (the seed
// corpus is written that way); any other bytes are read as a little-endian
// integer and mapped into the range.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "decomposition/factor_pairs.hpp"
#include "factoring/factorize.hpp"
#include "factoring/uint128.hpp"
#include "fuzz/fuzz_check.hpp"
#include "numbers/decimal.hpp"
#include "tests/support/reference_prime.hpp"

namespace veldo::fuzz {
namespace {

std::uint64_t number_from(const std::uint8_t* data, std::size_t size) {
  std::uint64_t n = 0;
  if (parse_number(std::string_view(reinterpret_cast<const char*>(data), size), n) && n >= 1) {
    return n;
  }
  std::uint64_t raw = 0;
  if (size > 0) std::memcpy(&raw, data, size < sizeof raw ? size : sizeof raw);
  return 1 + raw % kLargestNumber;
}

// The number of divisors of n, from a factorization checked to be n's.
std::uint64_t divisor_count(std::uint64_t n) {
  const Factorization factorization = factorize(n);
  uint128 product = 1;
  std::uint64_t divisors = 1;
  std::uint64_t previous_prime = 1;
  for (int i = 0; i < factorization.count; ++i) {
    const PrimePower& power = factorization.powers[static_cast<std::size_t>(i)];
    require(power.prime > previous_prime, "the primes ascend and are distinct");
    require(test_support::reference_is_prime(power.prime), "every factor is prime");
    require(power.exponent >= 1 && power.exponent < 64, "every exponent is a possible one");
    for (int e = 0; e < power.exponent; ++e) {
      product *= power.prime;
      require(product <= n, "the powers multiply to no more than n");
    }
    divisors *= static_cast<std::uint64_t>(power.exponent) + 1;
    previous_prime = power.prime;
  }
  require(product == n, "the powers multiply to n");
  return divisors;
}

void check_pairs(std::uint64_t n) {
  const PairTable pairs = find_factor_pairs(n);
  const std::size_t count = pairs.size();
  for (std::size_t j = 0; j < count; ++j) {
    const std::uint64_t a = pairs.small(j);
    const std::uint64_t b = pairs.large(j);
    require(a >= 2 && a <= b, "2 <= a <= b");
    require(static_cast<uint128>(a) * b == n, "a x b = n");
    if (j > 0) {
      require(a < pairs.small(j - 1), "the small factors descend strictly");
      require(static_cast<uint128>(a) + b >
                  static_cast<uint128>(pairs.small(j - 1)) + pairs.large(j - 1),
              "the sums ascend strictly");
    }
  }
  // Of the d divisors, ceil(d / 2) are at most sqrt(n) (the root counted
  // once when n is a square); the divisor 1 makes no pair.
  const std::uint64_t divisors = divisor_count(n);
  require(count == (divisors + 1) / 2 - 1, "one pair for each divisor 2 <= a <= sqrt(n)");
}

}  // namespace
}  // namespace veldo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  veldo::fuzz::check_pairs(veldo::fuzz::number_from(data, size));
  return 0;
}
