// parse_number on any bytes, against a reference that decides by the shape
// of the text and a comparison of digit strings instead of arithmetic; and
// to_decimal on any 64-bit value, against digits taken by repeated division
// in 128-bit arithmetic and back through parse_number.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "factoring/uint128.hpp"
#include "fuzz/fuzz_check.hpp"
#include "numbers/decimal.hpp"

namespace veldo::fuzz {
namespace {

// Accepted: 1 to 19 ASCII digits, no leading zero unless the text is "0",
// and at most "8999999999999999999", which for digit strings of equal
// length is the same as the numeric comparison.
bool reference_parse(std::string_view text, std::uint64_t& number) {
  if (text.empty() || text.size() > 19) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  if (text.size() > 1 && text.front() == '0') return false;
  if (text.size() == 19 && text > std::string_view("8999999999999999999")) return false;
  uint128 value = 0;
  for (const char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
  number = static_cast<std::uint64_t>(value);
  return true;
}

std::string reference_decimal(std::uint64_t value) {
  std::string reversed;
  uint128 rest = value;
  do {
    reversed += static_cast<char>('0' + static_cast<int>(rest % 10));
    rest /= 10;
  } while (rest != 0);
  return {reversed.rbegin(), reversed.rend()};
}

// A value that no accepted text has: it shows whether a rejection wrote.
constexpr std::uint64_t kUntouched = 0xFFFF'FFFF'FFFF'FFFFULL;

void check_parse(std::string_view text) {
  std::uint64_t number = kUntouched;
  std::uint64_t expected = 0;
  const bool accepted = parse_number(text, number);
  require(accepted == reference_parse(text, expected),
          "parse_number accepts as the reference does");
  if (!accepted) {
    require(number == kUntouched, "a rejection leaves the number untouched");
    return;
  }
  require(number == expected, "the accepted value is the reference's");
  require(to_decimal(number) == text, "to_decimal gives back the accepted text");
}

void check_render(std::uint64_t value) {
  const std::string text = to_decimal(value);
  require(text == reference_decimal(value), "to_decimal renders as the reference does");
  char digits[kMaxDecimalDigits];
  const std::size_t length = format_decimal(value, digits);
  require(std::string_view(digits, length) == text, "format_decimal agrees with to_decimal");
  std::uint64_t back = kUntouched;
  const bool accepted = parse_number(text, back);
  require(accepted == (value <= kLargestNumber),
          "parse_number takes exactly the rendered values in range");
  if (accepted) require(back == value, "the round trip gives back the value");
}

}  // namespace
}  // namespace veldo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bytes are the text; libFuzzer's buffer is exactly `size` long, so a
  // read past the text is caught by AddressSanitizer.
  veldo::fuzz::check_parse(std::string_view(reinterpret_cast<const char*>(data), size));
  std::uint64_t value = 0;
  if (size > 0) std::memcpy(&value, data, size < sizeof value ? size : sizeof value);
  veldo::fuzz::check_render(value);
  return 0;
}
