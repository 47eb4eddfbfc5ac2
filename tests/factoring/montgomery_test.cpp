// The unreduced Montgomery product of rho and ECM: congruent to a b R^-1 and
// within its bound, against 128-bit products and remainders; and the
// remainder of a 128-bit number that sets up every modulus.

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "factoring/montgomery.hpp"
#include "factoring/uint128.hpp"

namespace veldo {
namespace {

TEST(RemainderOfWide, AgreesWithTheRemainderOfA128BitNumber) {
  struct Case {
    std::uint64_t high, low, n;
  };
  const Case cases[] = {
      {0, 0, 3},
      {2, ~std::uint64_t{0}, 3},  // the largest dividend a divisor of 3 allows
      {0, 5, 7},
      {1, 0, 9},  // R mod 9, as R^2 mod n is set up
      {(std::uint64_t{1} << 63) - 26, ~std::uint64_t{0}, (std::uint64_t{1} << 63) - 25},
      {123456789, 987654321, 4294967291},
      {4294967290, 0, 4294967291},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const uint128 wide = (static_cast<uint128>(c.high) << 64) | c.low;
    EXPECT_EQ(static_cast<std::uint64_t>(wide % c.n), remainder_of_wide(c.high, c.low, c.n));
  }
  std::mt19937_64 random(20270101);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t n = (random() >> 1) | 1;
    const std::uint64_t high = random() % n;
    const std::uint64_t low = random();
    const uint128 wide = (static_cast<uint128>(high) << 64) | low;
    ASSERT_EQ(static_cast<std::uint64_t>(wide % n), remainder_of_wide(high, low, n)) << n;
  }
}

TEST(UnreducedMontgomery, ProductCongruentAndWithinItsBoundAtTheEdges) {
  // Moduli from the smallest a part can be to the largest the form allows,
  // each with the largest factors its bound admits and random ones: the
  // product must be a b R^-1 mod n, that is, times R congruent to a b, at
  // most a b / R + n, and below 2n for a below 2n and b below 6n, which
  // keeps the walks' values within bounds.
  std::mt19937_64 rng(5);
  for (const std::uint64_t n : {std::uint64_t{1031} * 1033, std::uint64_t{1099511627791},
                                (kUnreducedBound - 2) | 1, (kUnreducedBound - 4) | 1}) {
    SCOPED_TRACE(n);
    const UnreducedMontgomery m = make_unreduced_montgomery(n);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> operands = {
        {0, 0}, {1, 1}, {2 * n - 1, 6 * n - 1}, {2 * n - 1, 1}, {n, n}};
    for (int i = 0; i < 2000; ++i) operands.emplace_back(rng() % (2 * n), rng() % (6 * n));
    for (const auto& [a, b] : operands) {
      const std::uint64_t product = unreduced_mul(m, a, b);
      const uint128 ab = static_cast<uint128>(a) * b;
      ASSERT_EQ((static_cast<uint128>(product % n) << 64) % n, ab % n) << a << " " << b;
      ASSERT_LE(static_cast<uint128>(product), (ab >> 64) + n) << a << " " << b;
      ASSERT_LT(product, 2 * n) << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace veldo
