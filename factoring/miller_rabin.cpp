#include "factoring/miller_rabin.hpp"

#include <array>
#include <bit>
#include <cassert>

#include "factoring/montgomery.hpp"

namespace veldo {
namespace {

constexpr std::array<std::uint64_t, 7> kBases = {2, 325, 9375, 28178, 450775, 9780504, 1795265022};

// No composite below this passes the test to the bases 2, 7 and 61 (it is
// the first that does, 48781 x 97561; Jaeschke 1993).
constexpr std::uint64_t kThreeBasesBound = 4759123141;
constexpr std::array<std::uint32_t, 3> kSmallBases = {2, 7, 61};

// n - 1 = odd * 2^twos. True when n is a strong probable prime to `base`,
// in either width of Montgomery arithmetic.
template <typename Form, typename Word>
bool is_strong_probable_prime(const Form& m, Word base, Word odd, int twos) {
  const Word minus_one = m.n - m.one;  // -1 in Montgomery form
  Word x = mont_pow(m, to_montgomery(m, base), odd);
  if (x == m.one || x == minus_one) return true;
  for (int i = 1; i < twos; ++i) {
    x = mont_mul(m, x, x);
    if (x == minus_one) return true;
    // 1 reached without passing -1: a square root of 1 other than +-1.
    if (x == m.one) return false;
  }
  return false;
}

template <typename Form, typename Word, typename Bases>
bool passes_all(const Form& m, const Bases& bases) {
  const Word n = m.n;
  const int twos = std::countr_zero(static_cast<Word>(n - 1));
  const Word odd = static_cast<Word>((n - 1) >> twos);
  for (const auto base : bases) {
    const Word a = static_cast<Word>(base % n);
    if (a == 0) continue;
    if (!is_strong_probable_prime(m, a, odd, twos)) return false;
  }
  return true;
}

}  // namespace

bool is_prime(std::uint64_t n) {
  assert(n < (std::uint64_t{1} << 63));
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  if (n < (std::uint64_t{1} << 32)) {
    return passes_all<Montgomery32, std::uint32_t>(make_montgomery32(static_cast<std::uint32_t>(n)),
                                                   kSmallBases);
  }
  const Montgomery m = make_montgomery(n);
  if (n < kThreeBasesBound) return passes_all<Montgomery, std::uint64_t>(m, kSmallBases);
  return passes_all<Montgomery, std::uint64_t>(m, kBases);
}

}  // namespace veldo
