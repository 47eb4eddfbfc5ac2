#include "decomposition/decompose.hpp"

#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/input.hpp"
#include "console/output.hpp"
#include "decomposition/factor_pairs.hpp"
#include "numbers/decimal.hpp"

namespace veldo {
namespace {

constexpr std::string_view kShortRule =
    "\n\r==========================================================";
constexpr std::string_view kLongRule =
    "\n\n\r===============================================================================";

// The summary waits for a key after this many list lines.
constexpr int kLinesPerPage = 20;

// Decimal text of a value, held in place: the report renders hundreds of
// thousands of numbers and none of them needs a heap string.
class Decimal {
 public:
  explicit Decimal(std::uint64_t value) : length_(format_decimal(value, digits_)) {}
  std::string_view text() const { return {digits_, length_}; }

 private:
  char digits_[kMaxDecimalDigits];
  std::size_t length_;
};

void write_number(std::uint64_t value) { write_text(Decimal(value).text()); }

void write_heading(std::string_view n_text) {
  write_text("\n\n Inizio scomposizione del numero ");
  write_text(n_text);
  write_text(" in DUE FATTORI");
  write_text(kShortRule);
}

// Pair numbers are 1-based: the first pair is "Scomposizione (1)".
void write_pair_block(std::size_t number, std::uint64_t a, std::uint64_t b) {
  write_text("\n\n\n\r Scomposizione (");
  write_number(number);
  write_text(")");
  write_text("\n\n\r");
  write_number(a);
  write_text(" x ");
  write_number(b);
  write_text(" = ");
  write_number(a * b);
  write_text(kShortRule);
}

void write_prime_verdict(std::string_view n_text) {
  write_text("\n\n\n\n\r ");
  write_text(n_text);
  write_text(" ---> NUMERO PRIMO!");
  write_text("\n\n\n");
  write_text(kShortRule);
}

void write_summary(std::string_view n_text, const PairTable& pairs) {
  const std::size_t count = pairs.small_factors.size();
  write_text("\n\n\n\r - RIEPILOGO -");
  write_text("\n\n\r il numero ");
  write_text(n_text);
  if (count == 1) {
    write_text(" ammette una sola scomposizione in due fattori:\n");
  } else {
    write_text(" ammette le seguenti ");
    write_number(count);
    write_text(" scomposizioni in due fattori:\n");
  }

  int lines_since_pause = 0;
  for (std::size_t j = 0; j < count; ++j) {
    const std::uint64_t a = pairs.small_factors[j];
    const std::uint64_t b = pairs.large_factors[j];
    write_text("\n\r");
    write_number(j + 1);
    write_text(") ---> ");
    write_number(a);
    write_text(" x ");
    write_number(b);
    write_text(" = ");
    write_number(a * b);
    if (++lines_since_pause == kLinesPerPage) {
      write_text("\n");
      write_text("\n Per continuare, premere un tasto qualsiasi...\n");
      // Any outcome, a key or the end of input, lets the list go on.
      static_cast<void>(read_key());
      lines_since_pause = 0;
    }
  }
  write_text(kLongRule);
}

}  // namespace

void decompose(std::uint64_t n) {
  assert(n >= 1 && n <= kLargestNumber);
  const Decimal n_text(n);
  write_heading(n_text.text());

  const PairTable pairs = find_factor_pairs(n);
  assert(pairs.small_factors.size() == pairs.large_factors.size());
  for (std::size_t j = 0; j < pairs.small_factors.size(); ++j) {
    write_pair_block(j + 1, pairs.small_factors[j], pairs.large_factors[j]);
  }

  if (pairs.small_factors.empty()) {
    write_prime_verdict(n_text.text());
  } else {
    write_summary(n_text.text(), pairs);
  }
}

}  // namespace veldo
