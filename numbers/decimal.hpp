#pragma once
// Decimal text and unsigned 64-bit values, both ways.
//
// Decimal text is the digits 0-9, most significant first, with no sign,
// space, separator or leading zero (the single digit 0 for zero).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veldo {

// The largest value that the program accepts: one less than 9 x 10^18.
inline constexpr std::uint64_t kLargestNumber = 8'999'999'999'999'999'999ULL;

// The digits of kLargestNumber: no accepted text is longer.
inline constexpr std::size_t kLargestNumberDigits = 19;

// Accepts exactly the decimal text of 0 to kLargestNumber. On success stores
// the value in `number` and returns true; on rejection returns false and
// leaves `number` untouched.
bool parse_number(std::string_view text, std::uint64_t& number);

// The most digits that a 64-bit value can have (2^64 - 1 has 20).
inline constexpr std::size_t kMaxDecimalDigits = 20;

// Writes the decimal text of `value` to `out`, which has room for
// kMaxDecimalDigits bytes, and returns its length. Exact for every 64-bit
// value; the rendering of fixed_length_decimal.hpp once the length is
// counted.
std::size_t format_decimal(std::uint64_t value, char* out);

// The decimal text of `value`; exact for every 64-bit value. The plain
// rendering, one division per digit, against which format_decimal is tested.
std::string to_decimal(std::uint64_t value);

}  // namespace veldo
