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

// A report line or block is composed here and goes to the console in one
// write: the report of a number with tens of thousands of pairs renders
// hundreds of thousands of numbers, and none of them needs a heap string.
class Text {
 public:
  Text() { text_.reserve(256); }
  Text& operator<<(std::string_view part) {
    text_.append(part);
    return *this;
  }
  Text& operator<<(std::uint64_t value) {
    char digits[kMaxDecimalDigits];
    text_.append(digits, format_decimal(value, digits));
    return *this;
  }
  // Writes the text composed so far and starts anew.
  void write() {
    write_text(text_);
    text_.clear();
  }

 private:
  std::string text_;
};

void write_heading(Text& out, std::uint64_t n) {
  out << "\n\n Inizio scomposizione del numero " << n << " in DUE FATTORI" << kShortRule;
  out.write();
}

// Pair numbers are 1-based: the first pair is "Scomposizione (1)".
void write_pair_block(Text& out, std::size_t number, std::uint64_t a, std::uint64_t b) {
  out << "\n\n\n\r Scomposizione (" << number << ")" << "\n\n\r" << a << " x " << b
      << " = " << a * b << kShortRule;
  out.write();
}

void write_prime_verdict(Text& out, std::uint64_t n) {
  out << "\n\n\n\n\r " << n << " ---> NUMERO PRIMO!" << "\n\n\n" << kShortRule;
  out.write();
}

void write_summary(Text& out, std::uint64_t n, const PairTable& pairs) {
  const std::size_t count = pairs.small_factors.size();
  out << "\n\n\n\r - RIEPILOGO -" << "\n\n\r il numero " << n;
  if (count == 1) {
    out << " ammette una sola scomposizione in due fattori:\n";
  } else {
    out << " ammette le seguenti " << count << " scomposizioni in due fattori:\n";
  }
  out.write();

  int lines_since_pause = 0;
  for (std::size_t j = 0; j < count; ++j) {
    const std::uint64_t a = pairs.small_factors[j];
    const std::uint64_t b = pairs.large_factors[j];
    out << "\n\r" << j + 1 << ") ---> " << a << " x " << b << " = " << a * b;
    out.write();
    if (++lines_since_pause == kLinesPerPage) {
      write_text("\n");
      write_text("\n Per continuare, premere un tasto qualsiasi...\n");
      // Any outcome, a key or the end of input, lets the list go on.
      static_cast<void>(read_key());
      lines_since_pause = 0;
    }
  }
  out << kLongRule;
  out.write();
}

}  // namespace

void decompose(std::uint64_t n) {
  assert(n >= 1 && n <= kLargestNumber);
  Text out;
  write_heading(out, n);

  const PairTable pairs = find_factor_pairs(n);
  assert(pairs.small_factors.size() == pairs.large_factors.size());
  for (std::size_t j = 0; j < pairs.small_factors.size(); ++j) {
    write_pair_block(out, j + 1, pairs.small_factors[j], pairs.large_factors[j]);
  }

  if (pairs.small_factors.empty()) {
    write_prime_verdict(out, n);
  } else {
    write_summary(out, n, pairs);
  }
}

}  // namespace veldo
