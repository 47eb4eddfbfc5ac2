#include "decomposition/divisor_pairs.hpp"

#include <cassert>
#include <cstddef>
#include <vector>

#include "factoring/integer_root.hpp"
#include "factoring/montgomery.hpp"

namespace veldo {

PairTable pairs_from_factorization(std::uint64_t n, const Factorization& factorization) {
  assert(n >= 1);
  // a <= sqrt(n) exactly when a <= floor(sqrt(n)), for integer a.
  const std::uint64_t limit = integer_sqrt(n);

  std::size_t divisor_count = 1;
  for (int i = 0; i < factorization.count; ++i) {
    divisor_count *=
        static_cast<std::size_t>(factorization.powers[static_cast<std::size_t>(i)].exponent) + 1;
  }
  // At most half the divisors lie below sqrt(n), plus sqrt(n) itself.
  const std::size_t capacity = divisor_count / 2 + 1;

  // The list is built in the table itself: small[k] a divisor, large[k]
  // its cofactor n / small[k], small strictly descending.
  PairTable table;
  std::vector<std::uint64_t>& small = table.small_factors;
  std::vector<std::uint64_t>& large = table.large_factors;
  small.reserve(capacity);
  large.reserve(capacity);
  small.push_back(1);
  large.push_back(n);
  std::vector<std::uint64_t> copy_small;
  std::vector<std::uint64_t> copy_large;
  copy_small.reserve(capacity);
  copy_large.reserve(capacity);

  for (int f = 0; f < factorization.count; ++f) {
    const PrimePower power = factorization.powers[static_cast<std::size_t>(f)];
    const std::uint64_t p = power.prime;
    // a * p <= limit exactly when a <= limit / p; the division form cannot
    // overflow, whatever p is.
    const std::uint64_t a_bound = limit / p;
    const std::uint64_t p_inverse = p == 2 ? 0 : inverse_mod_2_64(p);
    copy_small = small;
    copy_large = large;
    for (int e = 1; e <= power.exponent; ++e) {
      // The copy holds the divisors of the list before this prime times
      // p^(e-1); keep those that stay <= limit after one more factor p.
      // Being sorted descending, the ones that do not are a prefix.
      std::size_t first = 0;
      while (first < copy_small.size() && copy_small[first] > a_bound) ++first;
      if (first == copy_small.size()) break;
      std::size_t kept = 0;
      for (std::size_t i = first; i < copy_small.size(); ++i) {
        // p divides the cofactor, because a * p divides n; multiplying by
        // p^-1 mod 2^64 is then exact division.
        copy_small[kept] = copy_small[i] * p;
        copy_large[kept] = p == 2 ? copy_large[i] >> 1 : copy_large[i] * p_inverse;
        ++kept;
      }
      copy_small.resize(kept);
      copy_large.resize(kept);

      // Merge the copy into the list from the back, smallest first. The
      // write position stays at or beyond the list's next unread entry,
      // so nothing unread is overwritten. The two hold disjoint divisors
      // (they differ in the exponent of p), so no value appears twice.
      std::size_t i = small.size();
      std::size_t j = kept;
      std::size_t k = i + j;
      small.resize(k);
      large.resize(k);
      // Which side wins is data-dependent and unpredictable, so it selects
      // values instead of branching. An exhausted list reads as 2^64 - 1,
      // above every copy entry, from a harmless index 0 (the list is never
      // empty).
      while (j > 0) {
        --k;
        const std::size_t list_index = i > 0 ? i - 1 : 0;
        const std::uint64_t list_small = i > 0 ? small[list_index] : ~std::uint64_t{0};
        const std::uint64_t list_large = large[list_index];
        const std::uint64_t copy_a = copy_small[j - 1];
        const std::uint64_t copy_b = copy_large[j - 1];
        assert(list_small != copy_a);
        const bool from_list = list_small < copy_a;
        small[k] = from_list ? list_small : copy_a;
        large[k] = from_list ? list_large : copy_b;
        i -= from_list;
        j -= !from_list;
      }
    }
  }

  // The last entry is the divisor 1, which has no pair.
  assert(!small.empty() && small.back() == 1);
  small.pop_back();
  large.pop_back();
  for (std::size_t j = 0; j < small.size(); ++j) {
    assert(small[j] <= large[j] && small[j] * large[j] == n);
    assert(j == 0 || small[j - 1] > small[j]);
  }
  return table;
}

}  // namespace veldo
