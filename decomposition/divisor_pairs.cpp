#include "decomposition/divisor_pairs.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>

#include "factoring/integer_root.hpp"

namespace veldo {
namespace {

// Merges copy[0 .. copy_size) into list[0 .. list_size), both strictly
// descending and disjoint, giving list[0 .. list_size + copy_size). The
// merge runs from the back, smallest first: the write position stays at or
// beyond the list's next unread entry, so nothing unread is overwritten.
void merge_into(std::uint32_t* list, std::size_t list_size, const std::uint32_t* copy,
                std::size_t copy_size) {
  std::size_t i = list_size;
  std::size_t j = copy_size;
  std::size_t k = i + j;
  // Which side wins is data-dependent and unpredictable, so it selects
  // values instead of branching.
  while (i > 0 && j > 0) {
    const std::uint32_t from_list = list[i - 1];
    const std::uint32_t from_copy = copy[j - 1];
    assert(from_list != from_copy);
    const bool list_smaller = from_list < from_copy;
    list[--k] = list_smaller ? from_list : from_copy;
    i -= list_smaller;
    j -= !list_smaller;
  }
  // What is left of the copy lies above every list entry.
  std::memcpy(list, copy, j * sizeof *copy);
}

// The entries of [first, last), descending, that are at most `bound` are a
// suffix; this is its start.
const std::uint32_t* first_at_most(const std::uint32_t* first, const std::uint32_t* last,
                                   std::uint64_t bound) {
  return std::partition_point(first, last, [bound](std::uint32_t a) { return a > bound; });
}

}  // namespace

PairTable pairs_from_factorization(std::uint64_t n, const Factorization& factorization) {
  assert(n >= 1);
  // a <= sqrt(n) exactly when a <= floor(sqrt(n)), for integer a; the root
  // of a 64-bit number is below 2^32.
  const std::uint64_t limit = integer_sqrt(n);

  std::size_t divisor_count = 1;
  for (int i = 0; i < factorization.count; ++i) {
    divisor_count *=
        static_cast<std::size_t>(factorization.powers[static_cast<std::size_t>(i)].exponent) + 1;
  }
  // The divisors pair up as a and n / a, one of each pair below sqrt(n),
  // except the root of a square, which pairs with itself: exactly
  // ceil(d / 2) divisors are at most sqrt(n), the divisor 1 among them.
  const std::size_t final_size = (divisor_count + 1) / 2;

  // One allocation, never zero-filled: the list of divisors at the front,
  // which becomes the table, and the scratch copy after it. A copy holds
  // divisors that the list does not have yet, so it is never longer than
  // final_size; pages that no copy reaches are never touched.
  PairTable table;
  table.number = n;
  table.small_factors = std::make_unique_for_overwrite<std::uint32_t[]>(2 * final_size);
  std::uint32_t* const list = table.small_factors.get();
  std::uint32_t* const copy = list + final_size;
  std::size_t size = 1;
  list[0] = 1;

  for (int f = 0; f < factorization.count; ++f) {
    const PrimePower power = factorization.powers[static_cast<std::size_t>(f)];
    const std::uint64_t p = power.prime;
    // a * p <= limit exactly when a <= limit / p; the division form cannot
    // overflow, whatever p is.
    const std::uint64_t a_bound = limit / p;
    // The copy holds the divisors of the list before this prime times p^e
    // that are at most limit, descending. Those that stay at most limit
    // after one more factor p are a suffix, of the list at first and then of
    // the copy itself, which shrinks in place.
    const std::uint32_t* source = first_at_most(list, list + size, a_bound);
    std::size_t copy_size = static_cast<std::size_t>(list + size - source);
    for (int e = 1; e <= power.exponent && copy_size > 0; ++e) {
      for (std::size_t t = 0; t < copy_size; ++t) {
        copy[t] = static_cast<std::uint32_t>(source[t] * p);
      }
      assert(size + copy_size <= final_size);
      merge_into(list, size, copy, copy_size);
      size += copy_size;
      source = first_at_most(copy, copy + copy_size, a_bound);
      copy_size = static_cast<std::size_t>(copy + copy_size - source);
    }
  }

  // The last entry is the divisor 1, which has no pair.
  assert(size == final_size && list[size - 1] == 1);
  table.count = size - 1;
  for (std::size_t j = 0; j < table.count; ++j) {
    assert(table.small(j) <= table.large(j) && table.small(j) * table.large(j) == n);
    assert(j == 0 || table.small(j - 1) > table.small(j));
  }
  return table;
}

}  // namespace veldo
