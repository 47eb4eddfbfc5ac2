#pragma once
// A count kept as its decimal text.
//
// Method: the digits are counted up in place, as by hand. Cost: O(1)
// amortized per step (a carry runs past k digits once in 10^k steps).
// Why: a report numbers every line, and counting up the text costs less
// than rendering each number from scratch.

#include <array>
#include <cstddef>
#include <string_view>

#include "numbers/decimal.hpp"

namespace veldo {

class DecimalCounter {
 public:
  // Starts at `value`.
  explicit DecimalCounter(std::uint64_t value) : size_(format_decimal(value, digits_.data())) {}

  // The decimal text of the count. The storage behind it always holds at
  // least kStorage bytes, so that a caller may copy a fixed amount.
  std::string_view text() const { return {digits_.data(), size_}; }
  static constexpr std::size_t kStorage = kMaxDecimalDigits;

  // Adds one. Precondition: the count is below 10^19, whose successor is
  // the longest text the storage holds.
  void increment() {
    std::size_t i = size_;
    while (i > 0 && digits_[i - 1] == '9') digits_[--i] = '0';
    if (i > 0) {
      ++digits_[i - 1];
    } else {
      // 99...9 + 1: a leading 1, and one more 0 at the end.
      digits_[0] = '1';
      digits_[size_++] = '0';
    }
  }

 private:
  std::array<char, kStorage> digits_{};
  std::size_t size_;
};

}  // namespace veldo
