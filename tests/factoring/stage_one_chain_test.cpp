// ECM's stage 1 chains: each gives its multiplier's multiple of a point, in
// fewer products than a ladder, against x-only curve arithmetic in remainders.

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "factoring/small_primes.hpp"
#include "factoring/stage_one_chain.hpp"
#include "tests/factoring/reference_curve.hpp"

namespace veldo {
namespace {

using test_support::ReferenceCurve;
using test_support::XZ;

// The chain of the bounds B1 and Boost against the reference: its result
// from a point P must be the same point as P multiplied by each prime
// power of the multiplier in turn, and it must cost fewer products than
// the ladder's 10 a bit of the multiplier.
template <std::uint64_t B1, std::uint64_t Boost>
void check_stage_one_chain(const ReferenceCurve& curve, XZ start) {
  SCOPED_TRACE("B1 " + std::to_string(B1) + ", boost " + std::to_string(Boost));
  constexpr auto chain = make_stage_one_chain<B1, Boost>();
  std::array<XZ, kChainSlots> slots{};
  slots[0] = start;
  for (const ChainStep& step : chain.steps) {
    slots[step.to] = step.doubling
                         ? curve.doubled(slots[step.x])
                         : curve.sum(slots[step.x], slots[step.y], slots[step.difference]);
  }
  const XZ got = slots[chain.result];
  XZ expected = start;
  double bits = 0;
  for (std::uint64_t p = 2; p <= B1; ++p) {
    if (!is_small_prime(p)) continue;
    const std::uint64_t limit = p <= 13 ? Boost * B1 : B1;
    for (std::uint64_t power = p; power <= limit; power *= p) {
      expected = curve.times(expected, p);
      bits += std::log2(static_cast<double>(p));
    }
  }
  ASSERT_NE(expected.z, 0U);
  EXPECT_TRUE(curve.same_x(got, expected));
  EXPECT_LT(chain.cost, 10 * bits);
}

TEST(StageOneChain, EveryBoundsChainComputesItsMultiplier) {
  std::mt19937_64 rng(17);
  for (const std::uint64_t q : {std::uint64_t{4294967311}, (std::uint64_t{1} << 61) - 1}) {
    std::uniform_int_distribution<std::uint64_t> pick(2, q - 1);
    const ReferenceCurve curve{q, pick(rng)};
    const XZ start{pick(rng), 1};
    check_stage_one_chain<27, 1>(curve, start);
    check_stage_one_chain<35, 1>(curve, start);
    check_stage_one_chain<40, 1>(curve, start);
    check_stage_one_chain<60, 1>(curve, start);
    check_stage_one_chain<70, 1>(curve, start);
    check_stage_one_chain<100, 1>(curve, start);
    check_stage_one_chain<130, 4>(curve, start);
  }
}

}  // namespace
}  // namespace veldo
