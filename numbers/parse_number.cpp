#include "numbers/decimal.hpp"

namespace veldo {

bool parse_number(std::string_view text, std::uint64_t& number) {
  // 10^19 - 1 < 2^64, so the accumulator below cannot wrap for a text of
  // at most kLargestNumberDigits digits.
  static_assert(kLargestNumberDigits <= 19);
  if (text.empty() || text.size() > kLargestNumberDigits) return false;
  if (text[0] == '0' && text.size() > 1) return false;

  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > kLargestNumber) return false;

  number = value;
  return true;
}

}  // namespace veldo
