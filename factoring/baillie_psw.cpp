#include "factoring/baillie_psw.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <utility>

#include "factoring/base_two_pseudoprimes.hpp"
#include "factoring/integer_root.hpp"
#include "factoring/montgomery.hpp"
#include "factoring/uint128.hpp"

namespace veldo {
namespace {

// Below this bound the products are left partly reduced (Lazy below):
// 16 n^2 < n R, so any two residues below 4n make a product that REDC
// takes.
constexpr std::uint64_t kLazyBelow = std::uint64_t{1} << 60;

// x mod n for x < 4n.
inline std::uint64_t reduce_below_4n(const Montgomery& m, std::uint64_t x) {
  x = x >= 2 * m.n ? x - 2 * m.n : x;
  return x >= m.n ? x - m.n : x;
}

// The products of the two tests in one of two arithmetics: Exact, for
// every n < 2^63, keeps residues below n (montgomery.hpp); Lazy, for
// n < 2^60, lets them lie below 4n and saves the comparison and
// conditional move that end each product, on the chain of every bit.
enum class Arithmetic { kExact, kLazy };

// The strong test to base 2, left to right over the bits of the odd part
// d of n - 1: true when 2^d = 1 or 2^(d 2^r) = -1 mod n for some r < s,
// with n - 1 = d 2^s. A set bit doubles by a shift, which each
// arithmetic leaves room for: Exact forms x (2x), one factor below 2n,
// and Lazy doubles the square, below 4n. A bit costs one product and a
// shift.
template <Arithmetic kArithmetic>
[[gnu::hot]] bool is_strong_probable_prime_to_two(const Montgomery& m) {
  const std::uint64_t n = m.n;
  const int twos = std::countr_zero(n - 1);
  const std::uint64_t odd = (n - 1) >> twos;
  const int bits = static_cast<int>(std::bit_width(odd));
  // The chain starts from 2^lead R mod n for the leading six bits of odd,
  // lead < 64, which one remainder gives in place of five squarings.
  const int rest = std::max(bits - 6, 0);
  const std::uint64_t lead = odd >> rest;
  std::uint64_t x = remainder_of_wide((std::uint64_t{1} << lead) % n, 0, n);
  for (int i = rest - 1; i >= 0; --i) {
    const int bit = static_cast<int>((odd >> i) & 1);
    if constexpr (kArithmetic == Arithmetic::kLazy) {
      x = mont_mul_plus(m, x, x, n) << bit;  // a square in (0, 2n), doubled below 4n
    } else {
      x = mont_mul(m, x << bit, x);  // x (2x) with 2x < 2n
    }
  }
  if constexpr (kArithmetic == Arithmetic::kLazy) x = reduce_below_4n(m, x);
  const std::uint64_t minus_one = n - m.one;
  bool passed = x == m.one || x == minus_one;
  // Once a square is 1 every later one is, so the walk may stop there.
  for (int i = 1; i < twos && !passed && x != m.one; ++i) {
    x = mont_square(m, x);
    passed = x == minus_one;
  }
  return passed;
}

// The Jacobi symbol (a / n) for odd n, by the binary method: (2 / n) is -1
// exactly for n = 3, 5 mod 8, and reciprocity turns (a / n) into (n / a)
// with a change of sign when both are 3 mod 4.
constexpr int jacobi(std::uint64_t a, std::uint64_t n) {
  assert(n % 2 == 1);
  a %= n;
  int sign = 1;
  while (a != 0) {
    const int z = std::countr_zero(a);
    a >>= z;
    if ((z & 1) != 0 && ((n & 7) == 3 || (n & 7) == 5)) sign = -sign;
    if ((a & 3) == 3 && (n & 3) == 3) sign = -sign;
    std::swap(a, n);
    a %= n;
  }
  return n == 1 ? sign : 0;
}

// (r / o) for every r < o.
template <std::uint64_t kOdd>
constexpr std::array<int, kOdd> kJacobiTable = [] {
  std::array<int, kOdd> table{};
  for (std::uint64_t r = 0; r < kOdd; ++r) table[r] = jacobi(r, kOdd);
  return table;
}();

// ((P^2 - 4) / n) for odd n > P^2 - 4 and a P fixed at compile time: with
// P^2 - 4 = 2^e o, o odd, it is (2 / n)^e (o / n), and (o / n) is
// (n mod o / o) by reciprocity, negated when o and n are both 3 mod 4: a
// remainder by a constant, which is a multiplication, and a table.
template <std::uint64_t kP>
int lucas_symbol(std::uint64_t n) {
  constexpr std::uint64_t kD = kP * kP - 4;
  constexpr int kTwos = std::countr_zero(kD);
  constexpr std::uint64_t kOdd = kD >> kTwos;
  int sign = kJacobiTable<kOdd>[n % kOdd];
  if ((kTwos & 1) != 0 && ((n & 7) == 3 || (n & 7) == 5)) sign = -sign;
  if ((kOdd & 3) == 3 && (n & 3) == 3) sign = -sign;
  return sign;
}

// From this P on, a miss of (D / n) = -1 is more likely a square n, for
// which no P ever gives -1, than bad luck: the square test is paid only
// then.
constexpr std::uint64_t kSquareCheckAt = 20;

// The first P of kPs whose symbol is not 1, with that symbol, or the last
// P when every symbol is 1.
template <std::uint64_t... kPs>
std::pair<std::uint64_t, int> first_lucas_symbol(std::uint64_t n) {
  std::pair<std::uint64_t, int> found{0, 1};
  static_cast<void>(((found = {kPs, lucas_symbol<kPs>(n)}, found.second != 1) || ...));
  return found;
}

// The least P >= 3 with ((P^2 - 4) / n) = -1, or 0 when the search shows n
// composite: a symbol 0 means gcd(P^2 - 4, n) > 1, a proper factor since
// n > P^2 - 4, and a square n has no such P. The first values of P, which
// settle nearly every n, are tried with their divisors known to the
// compiler. Precondition: n odd and n >= 2^32, far above every P^2 - 4 the
// search reaches (for a non-square n it ends within a few dozen values of
// P).
[[gnu::hot]] std::uint64_t lucas_parameter(std::uint64_t n) {
  const auto [last, last_symbol] = first_lucas_symbol<3, 4, 5, 6, 7, 8, 9, 10, 11, 12>(n);
  if (last_symbol != 1) return last_symbol == -1 ? last : 0;
  for (std::uint64_t p = last + 1;; ++p) {
    const int symbol = jacobi(p * p - 4, n);
    if (symbol == -1) return p;
    if (symbol == 0) return 0;
    std::uint64_t root = 0;
    if (p == kSquareCheckAt && is_perfect_square(n, root)) return 0;
  }
}

// The extra strong Lucas test with Q = 1 and a parameter P with
// ((P^2 - 4) / n) = -1: with n + 1 = d 2^s, d odd, n passes when U(d) = 0
// and V(d) = +-2, or V(d 2^t) = 0 for some t < s - 1. The ladder holds
// (V(k), V(k + 1)); a clear bit takes it to (V(2k), V(2k + 1)) and a set
// one to (V(2k + 1), V(2k + 2)), by V(2j) = V(j)^2 - 2 and
// V(2k + 1) = V(k) V(k + 1) - P: two independent products a bit. In Lazy
// the subtrahend 2 or P enters each product as 2n - 2 or 2n - P beside
// its high word (mont_mul_plus), which keeps the pair in (0, 3n).
// Precondition: P < n.
template <Arithmetic kArithmetic>
[[gnu::hot]] bool is_extra_strong_lucas_probable_prime(const Montgomery& m, std::uint64_t p) {
  const std::uint64_t n = m.n;
  const int s = std::countr_zero(n + 1);  // n < 2^63: no wrap
  const std::uint64_t d = (n + 1) >> s;
  const std::uint64_t two = mont_add(m, m.one, m.one);
  const std::uint64_t p_mont = to_montgomery(m, p);
  const std::uint64_t minus_two = 2 * n - two;
  const std::uint64_t minus_p = 2 * n - p_mont;
  // (x, y) is (V(k), V(k + 1)), swapped when the last bit read was set: a
  // bit finds the pair in the order it needs, squares the first and
  // multiplies the two, and leaves them in that order, so that a single
  // swap a bit, by that bit xor the one before, does the work of two. The
  // swap is by masks, as a branch on the bits of d would be mispredicted
  // half the time.
  const std::uint64_t flips = d ^ (d >> 1);
  std::uint64_t x = two;
  std::uint64_t y = p_mont;
  for (int i = static_cast<int>(std::bit_width(d)) - 1; i >= 0; --i) {
    const std::uint64_t take_y = 0 - ((flips >> i) & 1);
    const std::uint64_t take_x = ~take_y;
    const std::uint64_t a = (x & take_x) | (y & take_y);
    const std::uint64_t b = (y & take_x) | (x & take_y);
    if constexpr (kArithmetic == Arithmetic::kLazy) {
      x = mont_mul_plus(m, a, a, minus_two);
      y = mont_mul_plus(m, a, b, minus_p);
    } else {
      x = mont_sub(m, mont_square(m, a), two);
      y = mont_sub(m, mont_mul(m, a, b), p_mont);
    }
  }
  if constexpr (kArithmetic == Arithmetic::kLazy) {
    x = reduce_below_4n(m, x);
    y = reduce_below_4n(m, y);
  }
  // The last bit of d, which is odd, was set: the pair is swapped.
  std::uint64_t v = y;           // V(d)
  const std::uint64_t next = x;  // V(d + 1)
  // With Q = 1, D U(d) = 2 V(d + 1) - P V(d), and D is prime to n, so
  // U(d) = 0 exactly when 2 V(d + 1) = P V(d).
  if ((v == two || v == n - two) && mont_add(m, next, next) == mont_mul(m, p_mont, v)) return true;
  for (int t = 0; t < s - 1; ++t) {
    if (v == 0) return true;
    v = mont_sub(m, mont_square(m, v), two);
  }
  return false;
}

// Baillie-PSW from 2^32 on: base 2 first, which most composites fail at
// once, then the Lucas test, which only the numbers that pass it pay for.
template <Arithmetic kArithmetic>
[[gnu::hot]] bool is_baillie_psw_probable_prime(const Montgomery& m) {
  if (!is_strong_probable_prime_to_two<kArithmetic>(m)) return false;
  const std::uint64_t p = lucas_parameter(m.n);
  return p != 0 && is_extra_strong_lucas_probable_prime<kArithmetic>(m, p);
}

}  // namespace

[[gnu::hot]] bool is_prime(std::uint64_t n) {
  assert(n < (std::uint64_t{1} << 63));
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  const Montgomery m = make_montgomery(n);
  if (n < (std::uint64_t{1} << 32)) {
    // Below 2^32 the composites that pass base 2 are all listed.
    return is_strong_probable_prime_to_two<Arithmetic::kLazy>(m) &&
           !is_base_two_pseudoprime(static_cast<std::uint32_t>(n));
  }
  return n < kLazyBelow ? is_baillie_psw_probable_prime<Arithmetic::kLazy>(m)
                        : is_baillie_psw_probable_prime<Arithmetic::kExact>(m);
}

}  // namespace veldo
