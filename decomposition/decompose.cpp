#include "decomposition/decompose.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "console/input.hpp"
#include "console/output.hpp"
#include "decomposition/factor_pairs.hpp"
#include "numbers/decimal.hpp"
#include "numbers/decimal_counter.hpp"
#include "numbers/fixed_length_decimal.hpp"

namespace veldo {
namespace {

constexpr std::string_view kShortRule =
    "\n\r==========================================================";
constexpr std::string_view kLongRule =
    "\n\n\r===============================================================================";

// The summary waits for a key after this many list lines.
constexpr int kLinesPerPage = 20;

// The report of a number with tens of thousands of pairs is megabytes long,
// so it is composed in place in the console's output (output_space), a few
// dozen pairs at a time, and each number is rendered straight into place.
// Everything but the numbers is copied in pieces of a size fixed at
// compile time, some of them longer than their text: the bytes past a
// text's end are overwritten by the next piece or left outside the
// committed text.

// A text of at most kCapacity bytes, padded so that it can always be copied
// whole.
template <std::size_t kCapacity>
struct PaddedText {
  std::array<char, kCapacity> bytes{};
  std::size_t size = 0;

  void append(std::string_view part) {
    assert(size + part.size() <= kCapacity);
    std::memcpy(bytes.data() + size, part.data(), part.size());
    size += part.size();
  }
};

// Every pair's product is n, so one text " = n", rendered once, ends every
// pair's line: a third of the digits of a long report. The pair blocks
// follow it with the short rule.
using Product = PaddedText<32>;
using ProductAndRule = PaddedText<96>;

char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

template <std::size_t kCapacity>
char* put(char* out, const PaddedText<kCapacity>& text) {
  std::memcpy(out, text.bytes.data(), kCapacity);
  return out + text.size;
}

char* put(char* out, const DecimalCounter& counter) { return counter.copy_to(out); }

// The most that one pair's text writes, padding included; output_space()
// has room for many.
constexpr std::size_t kMaxPairBytes = 256;
constexpr std::size_t kPairsPerSpace = kMaxOutputSpace / kMaxPairBytes;

void write_heading(std::string_view n) {
  write_text("\n\n Inizio scomposizione del numero ");
  write_text(n);
  write_text(" in DUE FATTORI");
  write_text(kShortRule);
}

// One pair's factors and the digit counts of each, which change rarely
// from one pair to the next.
struct Factors {
  std::uint32_t a;
  std::uint64_t b;
  std::size_t a_length;
  std::size_t b_length;
};

// "a x b".
[[gnu::always_inline]] inline char* put(char* out, const Factors& factors) {
  out = put_digits(out, factors.a, factors.a_length);
  out = put(out, " x ");
  return put_digits(out, factors.b, factors.b_length);
}

// The factors of pair j, the digit counts followed along the pairs.
struct FactorReader {
  const PairTable& pairs;
  DecimalLength a_length;
  DecimalLength b_length;

  Factors operator()(std::size_t j) {
    const std::uint64_t a = pairs.small(j);
    const std::uint64_t b = pairs.large(j);
    assert(a >= 2 && a <= b && a * b == pairs.number);
    return {static_cast<std::uint32_t>(a), b, a_length.of(a), b_length.of(b)};
  }
};

char* put_pair_block(char* out, const DecimalCounter& number, const Factors& factors,
                     const ProductAndRule& product_and_rule) {
  out = put(out, "\n\n\n\r Scomposizione (");
  out = put(out, number);
  out = put(out, ")\n\n\r");
  out = put(out, factors);
  return put(out, product_and_rule);
}

void write_pair_blocks(const PairTable& pairs, const ProductAndRule& product_and_rule) {
  // Pair numbers are 1-based: the first pair is "Scomposizione (1)".
  DecimalCounter number(1);
  FactorReader factors{pairs, {}, {}};
  for (std::size_t j = 0; j < pairs.size();) {
    char* const space = output_space();
    char* out = space;
    for (const std::size_t end = std::min(pairs.size(), j + kPairsPerSpace); j < end; ++j) {
      out = put_pair_block(out, number, factors(j), product_and_rule);
      number.increment();
    }
    commit_output(static_cast<std::size_t>(out - space));
  }
}

void write_prime_verdict(std::string_view n) {
  write_text("\n\n\n\n\r ");
  write_text(n);
  write_text(" ---> NUMERO PRIMO!");
  write_text("\n\n\n");
  write_text(kShortRule);
}

void write_summary(std::string_view n, const PairTable& pairs, const Product& product) {
  const std::size_t count = pairs.size();
  write_text("\n\n\n\r - RIEPILOGO -");
  write_text("\n\n\r il numero ");
  write_text(n);
  if (count == 1) {
    write_text(" ammette una sola scomposizione in due fattori:\n");
  } else {
    char digits[kMaxDecimalDigits];
    write_text(" ammette le seguenti ");
    write_text(std::string_view(digits, format_decimal(count, digits)));
    write_text(" scomposizioni in due fattori:\n");
  }

  static_assert(kLinesPerPage * kMaxPairBytes <= kMaxOutputSpace);
  DecimalCounter number(1);
  FactorReader factors{pairs, {}, {}};
  for (std::size_t j = 0; j < count;) {
    // One page of lines at a time, then the pause after it.
    char* const space = output_space();
    char* out = space;
    const std::size_t end = std::min(count, j + kLinesPerPage);
    for (; j < end; ++j) {
      out = put(out, "\n\r");
      out = put(out, number);
      out = put(out, ") ---> ");
      out = put(out, factors(j));
      out = put(out, product);
      number.increment();
    }
    commit_output(static_cast<std::size_t>(out - space));
    if (j % kLinesPerPage == 0) {
      write_text("\n");
      write_text("\n Per continuare, premere un tasto qualsiasi...\n");
      // Any outcome, a key or the end of input, lets the list go on.
      static_cast<void>(read_key());
    }
  }
  write_text(kLongRule);
}

}  // namespace

void decompose(std::uint64_t n) {
  assert(n >= 1 && n <= kLargestNumber);
  char digits[kMaxDecimalDigits];
  const std::string_view n_text(digits, format_decimal(n, digits));
  write_heading(n_text);

  const PairTable pairs = find_factor_pairs(n);
  // No number below 9 x 10^18 has more than 153,600 divisors, the count of
  // 8976124847866176000 = 2^9 3^4 5^3 7^2 11 13 17 19 23 29 31 37. (The
  // most divisors below a bound belong to a number whose exponents do not
  // rise along the primes 2, 3, 5, ..., since sorting them so only makes
  // it smaller; a search over those finds no more.) That is at most 76,799
  // pairs without 1 x N, so the pair numbers fit the counters' eight digits.
  assert(pairs.size() <= DecimalCounter::kMax);
  Product product;
  product.append(" = ");
  product.append(n_text);
  ProductAndRule product_and_rule;
  product_and_rule.append(std::string_view(product.bytes.data(), product.size));
  product_and_rule.append(kShortRule);
  write_pair_blocks(pairs, product_and_rule);

  if (pairs.empty()) {
    write_prime_verdict(n_text);
  } else {
    write_summary(n_text, pairs, product);
  }
}

}  // namespace veldo
