// The binary gcd and the extended one's inverse, against std::gcd and a
// 128-bit product.

#include <cstdint>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "factoring/gcd.hpp"
#include "factoring/uint128.hpp"

namespace veldo {
namespace {

TEST(Gcd, AgreesWithEuclidOnZerosPowersOfTwoAndRandomPairs) {
  // Zeros and shared powers of two take their own paths; random pairs of
  // every size take the loop in both orders.
  std::mt19937_64 rng(17);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs = {
      {0, 0},
      {0, 12},
      {12, 0},
      {1, 1},
      {64, 96},
      {std::uint64_t{1} << 63, 3 * (std::uint64_t{1} << 40)},
      {~std::uint64_t{0}, ~std::uint64_t{0} - 2}};
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t common = std::uint64_t{1} << (i % 20);
    pairs.emplace_back((rng() >> (i % 50)) * common, (rng() >> (i % 37)) * common);
  }
  for (const auto& [a, b] : pairs) {
    if (binary_gcd(a, b) != std::gcd(a, b)) ADD_FAILURE() << a << " " << b;
  }
  std::uint64_t inverse = 0;
  EXPECT_EQ(1u, extended_gcd(10, 6521908931092443887, inverse));
  EXPECT_EQ(1u,
            static_cast<std::uint64_t>(static_cast<uint128>(inverse) * 10 % 6521908931092443887));
}

}  // namespace
}  // namespace veldo
