// ECM's stage 2 tables for every bounds it uses: the chain puts each baby
// and giant step in its slot, against the reference curve's multiples, and
// the pairs cover every prime of (B1, B2] once, against a sieve.

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "factoring/stage_one_chain.hpp"
#include "factoring/stage_two_table.hpp"
#include "tests/factoring/reference_curve.hpp"

namespace veldo {
namespace {

using test_support::ReferenceCurve;
using test_support::XZ;

// The largest B2 of the bounds below.
constexpr std::uint64_t kSieveLimit = 8000;

// Eratosthenes' sieve up to kSieveLimit.
std::vector<bool> sieve() {
  std::vector<bool> prime(kSieveLimit + 1, true);
  prime[0] = prime[1] = false;
  for (std::uint64_t i = 2; i * i <= kSieveLimit; ++i) {
    if (!prime[i]) continue;
    for (std::uint64_t j = i * i; j <= kSieveLimit; j += i) prime[j] = false;
  }
  return prime;
}

template <std::uint64_t B1, std::uint64_t B2, std::uint64_t D>
void check_stage_two_table(const ReferenceCurve& curve, XZ q, const std::vector<bool>& prime) {
  SCOPED_TRACE("B1 " + std::to_string(B1) + ", B2 " + std::to_string(B2) + ", D " +
               std::to_string(D));
  using Table = StageTwoTable<B1, B2, D>;
  // The baby steps: the odd j < D / 2 prime to D, in ascending order.
  std::vector<std::uint64_t> babies;
  for (std::uint64_t j = 1; j < D / 2; j += 2) {
    if (std::gcd(j, D) == 1) babies.push_back(j);
  }
  ASSERT_EQ(babies.size(), Table::kBabyCount);
  const std::size_t giants = Table::kGiantSteps - 1;  // giant steps m = 1 .. giants
  ASSERT_EQ(babies.size() + giants, Table::kPointCount);

  std::vector<XZ> slots(Table::kSlots, XZ{0, 0});
  slots[0] = q;
  for (const ChainStep& step : Table::kSteps) {
    ASSERT_LT(step.to, slots.size());
    slots[step.to] = step.doubling
                         ? curve.doubled(slots[step.x])
                         : curve.sum(slots[step.x], slots[step.y], slots[step.difference]);
  }
  for (std::size_t i = 0; i < babies.size(); ++i) {
    SCOPED_TRACE("baby step " + std::to_string(babies[i]));
    const XZ expected = curve.times(q, babies[i]);
    ASSERT_NE(0U, expected.z);
    EXPECT_NE(0U, slots[i].z);
    EXPECT_TRUE(curve.same_x(slots[i], expected));
  }
  for (std::size_t m = 1; m <= giants; ++m) {
    SCOPED_TRACE("giant step " + std::to_string(m));
    const XZ expected = curve.times(q, m * D);
    const XZ& got = slots[babies.size() - 1 + m];
    ASSERT_NE(0U, expected.z);
    EXPECT_NE(0U, got.z);
    EXPECT_TRUE(curve.same_x(got, expected));
  }

  // How often each number of (B1, B2] is m D +- j for a listed pair.
  std::vector<int> covered(B2 + 1, 0);
  for (const StagePair& pair : Table::kPairs) {
    ASSERT_LT(pair.baby, babies.size());
    ASSERT_GE(pair.giant, babies.size());
    ASSERT_LT(pair.giant, Table::kPointCount);
    const std::uint64_t m = pair.giant - (babies.size() - 1);
    const std::uint64_t j = babies[pair.baby];
    bool needed = false;
    for (const std::uint64_t t : {m * D - j, m * D + j}) {
      if (t <= B1 || t > B2) continue;
      ++covered[t];
      needed = needed || prime[t];
    }
    EXPECT_TRUE(needed) << "the pair of m = " << m << ", j = " << j << " covers no prime";
  }
  for (std::uint64_t t = B1 + 1; t <= B2; ++t) {
    if (prime[t] && D % t != 0) {
      EXPECT_EQ(1, covered[t]) << "prime " << t;
    }
  }
}

TEST(StageTwoTable, EveryBoundsPutsItsStepsInTheirSlotsAndCoversItsPrimesOnce) {
  const std::vector<bool> prime = sieve();
  std::mt19937_64 rng(19);
  for (const std::uint64_t modulus : {std::uint64_t{4294967311}, (std::uint64_t{1} << 61) - 1}) {
    SCOPED_TRACE("modulo " + std::to_string(modulus));
    std::uniform_int_distribution<std::uint64_t> pick(2, modulus - 1);
    const ReferenceCurve curve{modulus, pick(rng)};
    const XZ q{pick(rng), 1};
    check_stage_two_table<27, 400, 42>(curve, q, prime);
    check_stage_two_table<40, 1000, 66>(curve, q, prime);
    check_stage_two_table<60, 1500, 90>(curve, q, prime);
    check_stage_two_table<70, 1750, 90>(curve, q, prime);
    check_stage_two_table<100, 2500, 90>(curve, q, prime);
    check_stage_two_table<20, 500, 30>(curve, q, prime);
    check_stage_two_table<130, 8000, 210>(curve, q, prime);
  }
}

}  // namespace
}  // namespace veldo
