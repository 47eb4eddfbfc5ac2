// ECM's stage 1 chains: each gives its multiplier's multiple of a point, in
// fewer products than a ladder, against x-only curve arithmetic in remainders.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "factoring/small_primes.hpp"
#include "factoring/stage_one_chain.hpp"
#include "factoring/uint128.hpp"
#include "tests/support/reference_pow_mod.hpp"

namespace veldo {
namespace {

using test_support::reference_mul_mod;

// x-only arithmetic on y^2 = x^3 + A x^2 + x modulo a prime q, by 128-bit
// remainders: the reference for the stage 1 chains, sharing nothing with
// ECM's own arithmetic.
struct XZ {
  std::uint64_t x;
  std::uint64_t z;
};

struct ReferenceCurve {
  std::uint64_t q;
  std::uint64_t a24;  // (A + 2) / 4

  std::uint64_t mul(std::uint64_t a, std::uint64_t b) const { return reference_mul_mod(a, b, q); }
  std::uint64_t add(std::uint64_t a, std::uint64_t b) const {
    return static_cast<std::uint64_t>((static_cast<uint128>(a) + b) % q);
  }
  std::uint64_t sub(std::uint64_t a, std::uint64_t b) const { return add(a, q - b); }

  XZ doubled(XZ p) const {
    const std::uint64_t s = mul(add(p.x, p.z), add(p.x, p.z));
    const std::uint64_t d = mul(sub(p.x, p.z), sub(p.x, p.z));
    const std::uint64_t t = sub(s, d);
    return {mul(s, d), mul(t, add(d, mul(a24, t)))};
  }
  // P + Q from P - Q (or P - Q from P + Q).
  XZ sum(XZ p, XZ q_point, XZ difference) const {
    const std::uint64_t u = mul(sub(p.x, p.z), add(q_point.x, q_point.z));
    const std::uint64_t v = mul(add(p.x, p.z), sub(q_point.x, q_point.z));
    return {mul(difference.z, mul(add(u, v), add(u, v))),
            mul(difference.x, mul(sub(u, v), sub(u, v)))};
  }
  // kP by the Montgomery ladder, k >= 1.
  XZ times(XZ p, std::uint64_t k) const {
    XZ r0 = p;
    XZ r1 = doubled(p);
    for (int i = static_cast<int>(std::bit_width(k)) - 2; i >= 0; --i) {
      if ((k >> i) & 1) {
        r0 = sum(r1, r0, p);
        r1 = doubled(r1);
      } else {
        r1 = sum(r1, r0, p);
        r0 = doubled(r0);
      }
    }
    return r0;
  }
};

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
  EXPECT_EQ(curve.mul(got.x, expected.z), curve.mul(expected.x, got.z));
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
