// ECM's forms of the residues, below n and lazy below 2n: every operation at
// the edges of its operands' ranges, against 128-bit remainders.

#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "factoring/ecm_residues.hpp"
#include "factoring/montgomery.hpp"
#include "factoring/uint128.hpp"
#include "tests/support/reference_pow_mod.hpp"

namespace veldo {
namespace {

using test_support::reference_mul_mod;

TEST(ReducedResidues, AgreesWithReferenceAtTheEdgesOfEachCorrection) {
  // Each correction is taken on one side of a borrow: operands equal and
  // one apart, at 0, 1 and n - 1, make each side and the edge between them
  // occur, for the smallest modulus, one near 2^32 and the largest.
  std::mt19937_64 rng(16);
  for (const std::uint64_t n :
       {std::uint64_t{3}, std::uint64_t{4294967311}, std::uint64_t{6521908931092443887},
        (std::uint64_t{1} << 63) - 25}) {
    SCOPED_TRACE(n);
    const Montgomery m = make_montgomery(n);
    std::vector<std::uint64_t> plain = {0, 1, 2, n - 2, n - 1, n / 2, n / 2 + 1};
    std::uniform_int_distribution<std::uint64_t> pick(0, n - 1);
    for (int i = 0; i < 40; ++i) plain.push_back(pick(rng));
    for (const std::uint64_t a : plain) {
      for (const std::uint64_t b : plain) {
        const std::uint64_t x = to_montgomery(m, a % n);
        const std::uint64_t y = to_montgomery(m, b % n);
        const uint128 wide_n = n;
        ASSERT_EQ(from_montgomery(m, cmov_mul(m, x, y)), reference_mul_mod(a % n, b % n, n));
        ASSERT_EQ(from_montgomery(m, cmov_add(m, x, y)),
                  static_cast<std::uint64_t>((static_cast<uint128>(a % n) + b % n) % wide_n));
        ASSERT_EQ(from_montgomery(m, cmov_sub(m, x, y)),
                  static_cast<std::uint64_t>((static_cast<uint128>(a % n) + n - b % n) % wide_n));
        // Below n out, so that every later product stays within REDC's range.
        ASSERT_LT(cmov_mul(m, x, y), n);
        ASSERT_LT(cmov_add(m, x, y), n);
        ASSERT_LT(cmov_sub(m, x, y), n);
      }
    }
  }
}

// Every operand at the edges of its range, each residue taken as x and as
// x + n, lazy first factors up to x + 3n (and second ones too where the
// form allows), for the smallest modulus, one near 2^32 and the largest
// below the form's bound; results below 2n, as the next product needs.
template <typename Form>
void check_lazy_residues() {
  std::mt19937_64 rng(17);
  for (const std::uint64_t n : {std::uint64_t{3}, std::uint64_t{4294967311}, Form::kBound - 1}) {
    SCOPED_TRACE(n);
    const Montgomery m = make_montgomery(n);
    const Form f(m);
    std::vector<std::uint64_t> plain = {0, 1, 2, n - 2, n - 1, n / 2, n / 2 + 1};
    std::uniform_int_distribution<std::uint64_t> pick(0, n - 1);
    for (int i = 0; i < 25; ++i) plain.push_back(pick(rng));
    const auto value = [&](std::uint64_t x) { return from_montgomery(m, x % n); };
    const uint128 wide_n = n;
    for (const std::uint64_t a : plain) {
      for (const std::uint64_t b : plain) {
        const std::uint64_t x = to_montgomery(m, a % n);
        const std::uint64_t y = to_montgomery(m, b % n);
        const std::uint64_t product = reference_mul_mod(a % n, b % n, n);
        const std::uint64_t sum =
            static_cast<std::uint64_t>((static_cast<uint128>(a % n) + b % n) % wide_n);
        const std::uint64_t difference =
            static_cast<std::uint64_t>((static_cast<uint128>(a % n) + n - b % n) % wide_n);
        for (const std::uint64_t xk : {x, x + n}) {
          for (const std::uint64_t yk : {y, y + n}) {
            if (xk >= 2 * n || yk >= 2 * n) continue;  // n = 3: x + n may pass 2n
            ASSERT_EQ(value(f.mul(xk, yk)), product);
            ASSERT_EQ(value(f.mul(xk + 2 * n, yk)), product);
            ASSERT_EQ(value(f.add(xk, yk)), sum);
            ASSERT_EQ(value(f.sub(xk, yk)), difference);
            ASSERT_EQ(value(f.mul(f.lazy_add(xk, yk), f.one)), sum);
            ASSERT_EQ(value(f.mul(f.lazy_sub(xk, yk), f.one)), difference);
            ASSERT_EQ(f.canonical(xk), x);
            ASSERT_EQ(value(f.mul(f.factor_add(xk, yk), f.factor_sub(xk, yk))),
                      reference_mul_mod(sum, difference, n));
            if constexpr (std::is_same_v<Form, LazierResidues>) {
              ASSERT_EQ(value(f.mul(xk + 2 * n, yk + 2 * n)), product);
              ASSERT_LT(f.mul(xk + 2 * n, yk + 2 * n), 2 * n);
            }
            ASSERT_LT(f.mul(xk + 2 * n, yk), 2 * n);
            ASSERT_LT(f.add(xk, yk), 2 * n);
            ASSERT_LT(f.sub(xk, yk), 2 * n);
            ASSERT_LT(f.lazy_sub(xk, yk), 4 * n);
          }
        }
      }
    }
  }
}

TEST(LazyResidues, AgreesWithReferenceOverTheWholeRangeOfEachOperand) {
  check_lazy_residues<LazyResidues>();
  check_lazy_residues<LazierResidues>();
}

}  // namespace
}  // namespace veldo
