#include "decomposition/decompose.hpp"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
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

// The report is composed here and handed to the console in blocks of many
// pair texts: the report of a number with tens of thousands of pairs is
// megabytes long, and each of its numbers is rendered straight into place.
// write() is called before each pause and at the end, so that nothing the
// user must see waits in this buffer.
class Text {
 public:
  Text& operator<<(std::string_view part) {
    make_room(part.size());
    std::memcpy(bytes_.data() + size_, part.data(), part.size());
    size_ += part.size();
    return *this;
  }
  Text& operator<<(std::uint64_t value) {
    make_room(kMaxDecimalDigits);
    size_ += format_decimal(value, bytes_.data() + size_);
    return *this;
  }
  // Hands the text composed so far to the console and starts anew.
  void write() {
    write_text(std::string_view(bytes_.data(), size_));
    size_ = 0;
  }

 private:
  // Large enough that the console writes it out as it stands.
  static constexpr std::size_t kCapacity = 64 * 1024;

  void make_room(std::size_t size) {
    if (size_ + size > kCapacity) write();
  }

  std::array<char, kCapacity> bytes_;
  std::size_t size_ = 0;
};

void write_heading(Text& out, std::string_view n) {
  out << "\n\n Inizio scomposizione del numero " << n << " in DUE FATTORI" << kShortRule;
}

// Every pair's product is n, so one text " = n", rendered once, ends every
// pair's line: a third of the digits of a long report.
std::string equals_n(std::string_view n) {
  std::string text(" = ");
  text += n;
  return text;
}

// Pair numbers are 1-based: the first pair is "Scomposizione (1)".
// `product_and_rule` is equals_n() followed by the short rule.
void write_pair_block(Text& out, std::size_t number, std::uint64_t a, std::uint64_t b,
                      std::string_view product_and_rule) {
  out << "\n\n\n\r Scomposizione (" << number << ")\n\n\r" << a << " x " << b
      << product_and_rule;
}

void write_prime_verdict(Text& out, std::string_view n) {
  out << "\n\n\n\n\r " << n << " ---> NUMERO PRIMO!" << "\n\n\n" << kShortRule;
}

void write_summary(Text& out, std::string_view n, const PairTable& pairs) {
  const std::size_t count = pairs.size();
  out << "\n\n\n\r - RIEPILOGO -" << "\n\n\r il numero " << n;
  if (count == 1) {
    out << " ammette una sola scomposizione in due fattori:\n";
  } else {
    out << " ammette le seguenti " << count << " scomposizioni in due fattori:\n";
  }

  const std::string product = equals_n(n);
  int lines_since_pause = 0;
  for (std::size_t j = 0; j < count; ++j) {
    out << "\n\r" << j + 1 << ") ---> " << std::uint64_t{pairs.small(j)} << " x "
        << pairs.large(j) << product;
    if (++lines_since_pause == kLinesPerPage) {
      out << "\n" << "\n Per continuare, premere un tasto qualsiasi...\n";
      out.write();
      // Any outcome, a key or the end of input, lets the list go on.
      static_cast<void>(read_key());
      lines_since_pause = 0;
    }
  }
  out << kLongRule;
}

}  // namespace

void decompose(std::uint64_t n) {
  assert(n >= 1 && n <= kLargestNumber);
  char digits[kMaxDecimalDigits];
  const std::string_view n_text(digits, format_decimal(n, digits));
  Text out;
  write_heading(out, n_text);

  const PairTable pairs = find_factor_pairs(n);
  const std::string product_and_rule = equals_n(n_text) + std::string(kShortRule);
  for (std::size_t j = 0; j < pairs.size(); ++j) {
    const std::uint64_t a = pairs.small(j);
    const std::uint64_t b = pairs.large(j);
    assert(a >= 2 && a <= b && a * b == n);
    write_pair_block(out, j + 1, a, b, product_and_rule);
  }

  if (pairs.empty()) {
    write_prime_verdict(out, n_text);
  } else {
    write_summary(out, n_text, pairs);
  }
  out.write();
}

}  // namespace veldo
