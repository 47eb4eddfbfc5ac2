#pragma once
// Many modular inverses for the price of one.
//
// Method: Montgomery's batch trick: the running products of the values are
// inverted once, by an extended gcd, and walked back, each step giving
// one inverse and the inverse of the product before it. The running
// products are kept in several independent chains, whose totals are
// inverted together the same way.
// Cost: one extended gcd (O(log n) divisions) and three Montgomery
// products a value.
// Why: ECM brings every point of stage 2 and every new curve to z = 1,
// hundreds of inverses a round, where an extended gcd costs as much as
// some fifty products; and an inversion that fails does so with the gcd
// that holds the factor sought.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "factoring/ecm_residues.hpp"
#include "factoring/gcd.hpp"
#include "factoring/montgomery.hpp"

namespace veldo {

// The inverses modulo n of denominator(0), ..., denominator(count - 1),
// with one extended gcd, each handed to write(i, inverse) once, block by
// block from the last; values in Montgomery form, residues of the
// arithmetic F (ecm_residues.hpp). The running products are kept in
// `Chains` independent chains, chain c holding the values at c,
// c + Chains, c + 2 Chains, ..., so that their products overlap rather
// than wait on one another; the totals of the chains are inverted
// together the same way, with one chain. Returns 1, or gcd(product of
// all, n) when some value is not invertible, with nothing written.
// prefix[0, count) is the walk's scratch. write(i, ...) comes after the
// walk has read prefix[i] for the last time, and after the last
// denominator(i), so prefix may be the array written to, and
// denominator may read it, as long as each reads its own place i.
// r_cubed is R^3 mod n, R = 2^64, which carries the inverse that the gcd
// gives of a plain value back into Montgomery form.
// Precondition: Chains <= count.
template <std::size_t Chains, typename F, typename Denominator, typename Write>
[[gnu::hot]] std::uint64_t invert_each(const F& f, std::uint64_t r_cubed, std::size_t count,
                                       std::uint64_t* prefix, Denominator denominator,
                                       Write write) {
  static_assert(Chains >= 1);
  assert(count >= Chains);
  // prefix[i] = the product of the values of i's chain up to i. Both
  // walks go block by block, one value of each chain a block, so that each
  // chain's running product stays in a register rather than going through
  // memory between its steps.
  std::array<std::uint64_t, Chains> running{};
  for (std::size_t c = 0; c < Chains; ++c) running[c] = prefix[c] = denominator(c);
  for (std::size_t base = Chains; base < count; base += Chains) {
    for (std::size_t c = 0; c < Chains; ++c) {
      if (base + c < count) {
        running[c] = prefix[base + c] = f.mul(running[c], denominator(base + c));
      }
    }
  }
  if constexpr (Chains == 1) {
    std::uint64_t inverse = 0;
    // The plain value of the product is P R; its inverse is P^-1 R^-1, and
    // a product with R^3 brings that to P^-1 R, the Montgomery form of
    // P^-1.
    const std::uint64_t g = extended_gcd(f.canonical(running[0]), f.n, inverse);
    if (g != 1) return g;
    running[0] = f.mul(inverse, r_cubed);
  } else {
    std::array<std::uint64_t, Chains> totals;
    const std::uint64_t g = invert_each<1>(
        f, r_cubed, Chains, totals.data(), [&running](std::size_t c) { return running[c]; },
        [&running](std::size_t c, std::uint64_t inverse) { running[c] = inverse; });
    if (g != 1) return g;
  }
  // running[c] = the inverse of the product of c's chain up to the block.
  for (std::size_t base = (count - 1) / Chains * Chains; base >= Chains; base -= Chains) {
    for (std::size_t c = 0; c < Chains; ++c) {
      const std::size_t i = base + c;
      if (i >= count) continue;
      const std::uint64_t value = denominator(i);
      const std::uint64_t inverse = f.mul(running[c], prefix[i - Chains]);
      running[c] = f.mul(running[c], value);
      write(i, inverse);
    }
  }
  for (std::size_t c = 0; c < Chains; ++c) write(c, running[c]);
  return 1;
}

// Inverts values modulo n in place, as invert_each, leaving them unchanged
// when one is not invertible.
template <std::size_t Chains, std::size_t Count, typename F>
std::uint64_t invert_all(const F& f, std::uint64_t r_cubed,
                         std::array<std::uint64_t, Count>& values) {
  static_assert(Chains <= Count);
  // invert_each writes each place of prefix before it reads it.
  std::array<std::uint64_t, Count> prefix;
  return invert_each<Chains>(
      f, r_cubed, Count, prefix.data(), [&values](std::size_t i) { return values[i]; },
      [&values](std::size_t i, std::uint64_t inverse) { values[i] = inverse; });
}

}  // namespace veldo
