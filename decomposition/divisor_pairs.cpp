#include "decomposition/divisor_pairs.hpp"

#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

#include "decomposition/integer_root.hpp"
#include "decomposition/montgomery.hpp"

namespace veldo {
namespace {

struct Pair {
  std::uint64_t a;
  std::uint64_t b;  // n / a
};

// Merges two lists sorted by strictly descending a into `out`. The lists
// hold disjoint divisors (they differ in the exponent of the current
// prime), so no a appears twice.
void merge_descending(const std::vector<Pair>& x, const std::vector<Pair>& y,
                      std::vector<Pair>& out) {
  out.resize(x.size() + y.size());
  std::size_t i = 0;
  std::size_t j = 0;
  std::size_t k = 0;
  while (i < x.size() && j < y.size()) {
    assert(x[i].a != y[j].a);
    out[k++] = x[i].a > y[j].a ? x[i++] : y[j++];
  }
  while (i < x.size()) out[k++] = x[i++];
  while (j < y.size()) out[k++] = y[j++];
}

}  // namespace

PairTable pairs_from_factorization(std::uint64_t n, const Factorization& factorization) {
  assert(n >= 1);
  // a <= sqrt(n) exactly when a <= floor(sqrt(n)), for integer a.
  const std::uint64_t limit = integer_sqrt(n);

  std::size_t divisor_count = 1;
  for (int i = 0; i < factorization.count; ++i) {
    divisor_count *= static_cast<std::size_t>(factorization.powers[static_cast<std::size_t>(i)].exponent) + 1;
  }
  // At most half the divisors lie below sqrt(n), plus sqrt(n) itself.
  const std::size_t capacity = divisor_count / 2 + 1;

  std::vector<Pair> list;
  std::vector<Pair> copy;
  std::vector<Pair> merged;
  list.reserve(capacity);
  copy.reserve(capacity);
  merged.reserve(capacity);
  list.push_back({1, n});

  for (int f = 0; f < factorization.count; ++f) {
    const PrimePower power = factorization.powers[static_cast<std::size_t>(f)];
    const std::uint64_t p = power.prime;
    // a * p <= limit exactly when a <= limit / p; the division form cannot
    // overflow, whatever p is.
    const std::uint64_t a_bound = limit / p;
    const std::uint64_t p_inverse = p == 2 ? 0 : inverse_mod_2_64(p);
    copy = list;
    for (int e = 1; e <= power.exponent; ++e) {
      // copy holds the divisors of the previous round times p^(e-1); keep
      // those that stay <= limit after one more factor p. Being sorted
      // descending, the ones that do not are a prefix.
      std::size_t first = 0;
      while (first < copy.size() && copy[first].a > a_bound) ++first;
      if (first == copy.size()) break;
      std::size_t k = 0;
      for (std::size_t i = first; i < copy.size(); ++i) {
        // p divides b, because a * p divides n; multiplying by p^-1 mod
        // 2^64 is then exact division.
        const std::uint64_t b = p == 2 ? copy[i].b >> 1 : copy[i].b * p_inverse;
        copy[k++] = {copy[i].a * p, b};
      }
      copy.resize(k);
      merge_descending(list, copy, merged);
      std::swap(list, merged);
    }
  }

  assert(!list.empty() && list.back().a == 1);
  PairTable table;
  const std::size_t count = list.size() - 1;  // every divisor but 1
  table.small_factors.resize(count);
  table.large_factors.resize(count);
  for (std::size_t j = 0; j < count; ++j) {
    assert(list[j].a <= list[j].b && list[j].a * list[j].b == n);
    table.small_factors[j] = list[j].a;
    table.large_factors[j] = list[j].b;
  }
  return table;
}

}  // namespace veldo
