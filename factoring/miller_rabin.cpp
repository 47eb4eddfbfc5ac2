#include "factoring/miller_rabin.hpp"

#include <array>
#include <bit>
#include <cassert>

#include "factoring/montgomery.hpp"

namespace veldo {
namespace {

constexpr std::array<std::uint64_t, 7> kBases = {2, 325, 9375, 28178, 450775, 9780504, 1795265022};

// n - 1 = odd * 2^twos. True when n is a strong probable prime to `base`.
bool is_strong_probable_prime(const Montgomery& m, std::uint64_t base, std::uint64_t odd,
                              int twos) {
  const std::uint64_t minus_one = m.n - m.one;  // -1 in Montgomery form
  std::uint64_t x = mont_pow(m, to_montgomery(m, base), odd);
  if (x == m.one || x == minus_one) return true;
  for (int i = 1; i < twos; ++i) {
    x = mont_square(m, x);
    if (x == minus_one) return true;
    // 1 reached without passing -1: a square root of 1 other than +-1.
    if (x == m.one) return false;
  }
  return false;
}

}  // namespace

bool is_prime(std::uint64_t n) {
  assert(n < (std::uint64_t{1} << 63));
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  const Montgomery m = make_montgomery(n);
  const int twos = std::countr_zero(n - 1);
  const std::uint64_t odd = (n - 1) >> twos;
  for (const std::uint64_t base : kBases) {
    const std::uint64_t a = base % n;
    if (a == 0) continue;
    if (!is_strong_probable_prime(m, a, odd, twos)) return false;
  }
  return true;
}

}  // namespace veldo
