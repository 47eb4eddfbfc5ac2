#include "numbers/decimal.hpp"

namespace veldo {

std::size_t format_decimal(std::uint64_t value, char* out) {
  // Digits come out least significant first; they are produced into a
  // scratch buffer from its end so that no reversal is needed.
  char scratch[kMaxDecimalDigits];
  char* first = scratch + kMaxDecimalDigits;
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const auto length = static_cast<std::size_t>(scratch + kMaxDecimalDigits - first);
  for (std::size_t i = 0; i < length; ++i) out[i] = first[i];
  return length;
}

std::string to_decimal(std::uint64_t value) {
  char digits[kMaxDecimalDigits];
  return std::string(digits, format_decimal(value, digits));
}

}  // namespace veldo
