#pragma once
// Montgomery products, sums and differences whose corrections are taken
// from the carry of their own subtraction, for ECM.
//
// Method: the residues and the reduction are those of montgomery.hpp.
// Each correction there is a choice between x - y and x - y + n (or x and
// x - n) by whether the subtraction borrows; here the subtraction sets the
// carry flag and one conditional move on it makes the choice, where the
// compiler, from the same code in C++, compares the operands apart from
// the subtraction and copies them first: three instructions against five
// or six. Elsewhere than on x86-64 they are montgomery.hpp's own.
// For n below 2^61 ECM holds its residues in [0, 2n) instead
// (LazyResidues below), where a product needs no correction at all, and
// below 2^60 neither do the sums and differences that feed products.
// Cost: that of montgomery.hpp, with about a fifth fewer instructions a
// product, one instruction fewer again below 2^61, and two or three a
// correction that a sum or difference saves below 2^60.
// Why: ECM runs many independent products side by side, and there the
// count of instructions, not the multiplier's latency, sets the pace.
// The primality test keeps montgomery.hpp's forms: its one chain of products
// waits on latency, and the registers that the assembly ties down made it
// slower (doc/performance.md).

#include <cassert>
#include <cstdint>

#include "factoring/montgomery.hpp"
#include "factoring/uint128.hpp"

namespace veldo {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// x - y + (n if x < y), with x, y < n, or any x, y with x - y in (-n, n).
[[gnu::always_inline]] inline std::uint64_t subtract_mod(std::uint64_t x, std::uint64_t y,
                                                         std::uint64_t n) {
  std::uint64_t wrapped = 0;
  asm("sub %[y], %[x]\n\t"
      "lea (%[x],%[n]), %[wrapped]\n\t"
      "cmovc %[wrapped], %[x]"
      : [x] "+r"(x), [wrapped] "=&r"(wrapped)
      : [y] "r"(y), [n] "r"(n)
      : "cc");
  return x;
}

// Montgomery's REDC of a b, as mont_mul.
[[gnu::always_inline]] inline std::uint64_t cmov_mul(const Montgomery& m, std::uint64_t a,
                                                     std::uint64_t b) {
  const uint128 t = static_cast<uint128>(a) * b;
  const std::uint64_t q = static_cast<std::uint64_t>(t) * m.n_inverse;
  const std::uint64_t qn_high = static_cast<std::uint64_t>((static_cast<uint128>(q) * m.n) >> 64);
  return subtract_mod(static_cast<std::uint64_t>(t >> 64), qn_high, m.n);
}

// a + b - (n if a + b >= n), with a, b < n < 2^63.
[[gnu::always_inline]] inline std::uint64_t add_mod(std::uint64_t a, std::uint64_t b,
                                                    std::uint64_t n) {
  std::uint64_t sum = a + b;  // below 2n <= 2^64: no wrap
  std::uint64_t reduced = 0;
  asm("mov %[sum], %[reduced]\n\t"
      "sub %[n], %[reduced]\n\t"
      "cmovnc %[reduced], %[sum]"
      : [sum] "+r"(sum), [reduced] "=&r"(reduced)
      : [n] "r"(n)
      : "cc");
  return sum;
}

[[gnu::always_inline]] inline std::uint64_t cmov_add(const Montgomery& m, std::uint64_t a,
                                                     std::uint64_t b) {
  return add_mod(a, b, m.n);
}

[[gnu::always_inline]] inline std::uint64_t cmov_sub(const Montgomery& m, std::uint64_t a,
                                                     std::uint64_t b) {
  return subtract_mod(a, b, m.n);
}

#else

inline std::uint64_t subtract_mod(std::uint64_t x, std::uint64_t y, std::uint64_t n) {
  return x >= y ? x - y : x - y + n;
}

inline std::uint64_t add_mod(std::uint64_t a, std::uint64_t b, std::uint64_t n) {
  const std::uint64_t sum = a + b;
  return sum >= n ? sum - n : sum;
}

inline std::uint64_t cmov_mul(const Montgomery& m, std::uint64_t a, std::uint64_t b) {
  return mont_mul(m, a, b);
}

inline std::uint64_t cmov_add(const Montgomery& m, std::uint64_t a, std::uint64_t b) {
  return mont_add(m, a, b);
}

inline std::uint64_t cmov_sub(const Montgomery& m, std::uint64_t a, std::uint64_t b) {
  return mont_sub(m, a, b);
}

#endif

// ECM's arithmetic as a type, so that the method is written once over
// each form of the residues below. Each has mul, square, add and sub,
// which take and give residues of the form; lazy_add and lazy_sub, whose
// results may only be the first factor of a mul; factor_add and
// factor_sub, whose results may be either factor of a mul or both;
// canonical, the residue brought below n; and `one`, R mod n.
//
// Residues below n: the products, sums and differences above.
struct ReducedResidues {
  Montgomery m;
  std::uint64_t n;
  std::uint64_t one;

  explicit ReducedResidues(const Montgomery& montgomery)
      : m(montgomery), n(montgomery.n), one(montgomery.one) {}
  std::uint64_t mul(std::uint64_t a, std::uint64_t b) const { return cmov_mul(m, a, b); }
  std::uint64_t square(std::uint64_t a) const { return cmov_mul(m, a, a); }
  std::uint64_t add(std::uint64_t a, std::uint64_t b) const { return cmov_add(m, a, b); }
  std::uint64_t sub(std::uint64_t a, std::uint64_t b) const { return cmov_sub(m, a, b); }
  static std::uint64_t lazy_add(std::uint64_t a, std::uint64_t b) { return a + b; }
  std::uint64_t lazy_sub(std::uint64_t a, std::uint64_t b) const { return a + n - b; }
  static std::uint64_t canonical(std::uint64_t a) { return a; }
  std::uint64_t factor_add(std::uint64_t a, std::uint64_t b) const { return add(a, b); }
  std::uint64_t factor_sub(std::uint64_t a, std::uint64_t b) const { return sub(a, b); }
};

// Residues in [0, 2n), for n < 2^61, which saves the correction of every
// product. For a < 4n (a lazy sum or difference) and b < 2n, a b < 8 n^2
// < n R, within REDC's range, since 8n <= R; and as in
// montgomery_reduce, t - q n = (high - qn_high) R lies in (-n R, 8 n^2),
// so high - qn_high lies in (-n, 8 n^2 / R), within (-n, n): adding n
// without a test leaves it in (0, 2n). Sums and differences are corrected
// by 2n, which keeps them in [0, 2n); lazy ones, in [0, 4n), are not.
struct LazyResidues {
  Montgomery m;
  std::uint64_t n;
  std::uint64_t two_n;
  std::uint64_t one;

  static constexpr std::uint64_t kBound = std::uint64_t{1} << 61;

  explicit LazyResidues(const Montgomery& montgomery)
      : m(montgomery), n(montgomery.n), two_n(2 * montgomery.n), one(montgomery.one) {
    assert(n < kBound);
  }
  [[gnu::always_inline]] std::uint64_t mul(std::uint64_t a, std::uint64_t b) const {
    return mont_mul_plus(m, a, b, n);
  }
  [[gnu::always_inline]] std::uint64_t square(std::uint64_t a) const { return mul(a, a); }
  [[gnu::always_inline]] std::uint64_t add(std::uint64_t a, std::uint64_t b) const {
    return add_mod(a, b, two_n);
  }
  [[gnu::always_inline]] std::uint64_t sub(std::uint64_t a, std::uint64_t b) const {
    return subtract_mod(a, b, two_n);
  }
  static std::uint64_t lazy_add(std::uint64_t a, std::uint64_t b) { return a + b; }
  std::uint64_t lazy_sub(std::uint64_t a, std::uint64_t b) const { return a + two_n - b; }
  std::uint64_t canonical(std::uint64_t a) const { return a >= n ? a - n : a; }
  std::uint64_t factor_add(std::uint64_t a, std::uint64_t b) const { return add(a, b); }
  std::uint64_t factor_sub(std::uint64_t a, std::uint64_t b) const { return sub(a, b); }
};

// The residues of LazyResidues for n < 2^60, where no sum or difference of
// two residues that feeds a product is corrected either: both factors may
// then lie below 4n, a b < 16 n^2 <= n R, and high - qn_high lies in
// (-n, 16 n^2 / R), within (-n, n), so that the product is still in
// (0, 2n).
struct LazierResidues : LazyResidues {
  static constexpr std::uint64_t kBound = std::uint64_t{1} << 60;

  explicit LazierResidues(const Montgomery& montgomery) : LazyResidues(montgomery) {
    assert(n < kBound);
  }
  static std::uint64_t factor_add(std::uint64_t a, std::uint64_t b) { return a + b; }
  std::uint64_t factor_sub(std::uint64_t a, std::uint64_t b) const { return a + two_n - b; }
};

}  // namespace veldo
