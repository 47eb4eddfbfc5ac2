#include "factoring/miller_rabin.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>

#include "factoring/base_two_pseudoprimes.hpp"
#include "factoring/integer_root.hpp"
#include "factoring/montgomery.hpp"

namespace veldo {
namespace {

// The strong test to base 2, left to right over the bits of the odd part
// d of n - 1, where a set bit doubles, a sum rather than a product, so that
// the chain holds one squaring a bit and nothing else: true when 2^d = 1
// or 2^(d 2^r) = -1 mod n for some r < s, with n - 1 = d 2^s.
template <typename Form, typename Word>
bool is_strong_probable_prime_to_two(const Form& m) {
  const Word n = m.n;
  const int twos = std::countr_zero(static_cast<Word>(n - 1));
  const Word odd = static_cast<Word>((n - 1) >> twos);
  const int bits = std::bit_width(odd);
  Word x = mont_add(m, m.one, m.one);  // the leading bit of odd
  for (int i = bits - 2; i >= 0; --i) {
    const Word squared = mont_square(m, x);
    const Word doubled = mont_add(m, squared, squared);
    x = ((odd >> i) & 1) != 0 ? doubled : squared;
  }
  const Word minus_one = static_cast<Word>(n - m.one);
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
int jacobi(std::uint64_t a, std::uint64_t n) {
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

// From this P on, a miss of (D / n) = -1 is more likely a square n, for
// which no P ever gives -1, than bad luck: the square test is paid only
// then.
constexpr std::uint64_t kSquareCheckAt = 20;

// The least P >= 3 with ((P^2 - 4) / n) = -1, or 0 when the search shows n
// composite: a symbol 0 means gcd(P^2 - 4, n) > 1, a proper factor since
// n > P^2 - 4, and a square n has no such P. Precondition: n odd and
// n >= 2^32, far above every P^2 - 4 the search reaches (for a non-square
// n it ends within a few dozen values of P).
std::uint64_t lucas_parameter(std::uint64_t n) {
  for (std::uint64_t p = 3;; ++p) {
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
// V(2k + 1) = V(k) V(k + 1) - P: two independent products a bit, the bit
// choosing which of the pair is squared and where the results go.
// Precondition: P < n.
bool is_extra_strong_lucas_probable_prime(const Montgomery& m, std::uint64_t p) {
  const std::uint64_t n = m.n;
  const int s = std::countr_zero(n + 1);  // n < 2^63: no wrap
  const std::uint64_t d = (n + 1) >> s;
  const std::uint64_t two = mont_add(m, m.one, m.one);
  const std::uint64_t p_mont = to_montgomery(m, p);
  std::uint64_t v0 = two;  // V(k) and V(k + 1) for k the bits of d read so far
  std::uint64_t v1 = p_mont;
  for (int i = static_cast<int>(std::bit_width(d)) - 1; i >= 0; --i) {
    const bool bit = ((d >> i) & 1) != 0;
    const std::uint64_t squared = mont_sub(m, mont_square(m, bit ? v1 : v0), two);
    const std::uint64_t product = mont_sub(m, mont_mul(m, v0, v1), p_mont);
    v0 = bit ? product : squared;
    v1 = bit ? squared : product;
  }
  // With Q = 1, D U(d) = 2 V(d + 1) - P V(d), and D is prime to n, so
  // U(d) = 0 exactly when 2 V(d + 1) = P V(d).
  if ((v0 == two || v0 == n - two) && mont_add(m, v1, v1) == mont_mul(m, p_mont, v0)) return true;
  for (int t = 0; t < s - 1; ++t) {
    if (v0 == 0) return true;
    v0 = mont_sub(m, mont_square(m, v0), two);
  }
  return false;
}

}  // namespace

bool is_prime(std::uint64_t n) {
  assert(n < (std::uint64_t{1} << 63));
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  if (n < (std::uint64_t{1} << 32)) {
    // Below 2^32 the composites that pass base 2 are all listed.
    return is_strong_probable_prime_to_two<Montgomery32, std::uint32_t>(
               make_montgomery32(static_cast<std::uint32_t>(n))) &&
           !std::binary_search(kBaseTwoPseudoprimes.begin(), kBaseTwoPseudoprimes.end(),
                               static_cast<std::uint32_t>(n));
  }
  // Baillie-PSW: base 2 first, which most composites fail at once, then
  // the Lucas test, which only the numbers that pass it pay for.
  const Montgomery m = make_montgomery(n);
  if (!is_strong_probable_prime_to_two<Montgomery, std::uint64_t>(m)) return false;
  const std::uint64_t p = lucas_parameter(n);
  return p != 0 && is_extra_strong_lucas_probable_prime(m, p);
}

}  // namespace veldo
