/*
 * Counts the digits with a fresh DecimalLength, then has put_digits render exactly that many.
 */
#include "numbers/decimal.hpp"
#include "numbers/fixed_length_decimal.hpp"

namespace veldo {

std::size_t format_decimal(std::uint64_t value, char* out) {
  const std::size_t length = DecimalLength{}.of(value);
  put_digits(out, value, length);
  return length;
}

}  // namespace veldo
