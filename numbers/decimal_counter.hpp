#pragma once
// A count kept as its decimal text.
//
// Method: the digits are counted up in place, as by hand, in the bytes of
// one 64-bit word. Cost: O(1) amortized per step (a carry runs past k
// digits once in 10^k steps). Why: a report numbers every line, and
// counting up the text costs less than rendering each number from scratch.
// The word lives in a register: digits stored as bytes and read back at
// once as a wider load would stall that load on every line.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "numbers/decimal.hpp"

namespace veldo {

static_assert(std::endian::native == std::endian::little,
              "the text's bytes are laid out in the word for a little-endian machine");

class DecimalCounter {
 public:
  // The largest count: the text has at most eight digits.
  static constexpr std::uint64_t kMax = 99'999'999;

  // Starts at `value`. Precondition: value <= kMax.
  explicit DecimalCounter(std::uint64_t value) {
    char digits[kMaxDecimalDigits] = {};
    size_ = format_decimal(value, digits);
    std::memcpy(&word_, digits, sizeof word_);
    if (size_ < sizeof word_) word_ &= (std::uint64_t{1} << (8 * size_)) - 1;
  }

  std::size_t size() const { return size_; }

  // Writes eight bytes to `out`, of which the first size() are the text;
  // returns the end of the text.
  char* copy_to(char* out) const {
    std::memcpy(out, &word_, sizeof word_);
    return out + size_;
  }

  std::string text() const {
    char bytes[sizeof word_];
    std::memcpy(bytes, &word_, sizeof word_);
    return std::string(bytes, size_);
  }

  // Adds one. Precondition: the count is below kMax.
  void increment() {
    for (std::size_t i = size_; i > 0; --i) {
      const unsigned shift = 8 * static_cast<unsigned>(i - 1);  // byte i - 1 of the text
      if (((word_ >> shift) & 0xFF) != '9') {
        word_ += std::uint64_t{1} << shift;
        return;
      }
      word_ -= std::uint64_t{9} << shift;  // '9' becomes '0', carry on
    }
    // 99...9 + 1: every digit is 0 now; a leading 1, and one more 0.
    word_ += 1;
    word_ |= std::uint64_t{'0'} << (8 * size_);
    ++size_;
  }

 private:
  // Byte i of the text is byte i of the word in memory order; the bytes
  // after the text are zero.
  std::uint64_t word_ = 0;
  std::size_t size_ = 0;
};

}  // namespace veldo
