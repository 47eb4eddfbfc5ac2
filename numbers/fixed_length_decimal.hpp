#pragma once
// Decimal text of a value whose digit count is already known.
//
// Method: the count selects, by one jump, a rendering unrolled for that
// many digits: chunks of eight digits (10^8 < 2^32) cut off by divisions
// by constants, each chunk's two halves of four digits looked up in a
// table independently of each other. A DecimalLength follows the digit count
// along a sequence of values that changes it rarely, such as a monotone one,
// whose count changes at most once per power of ten. Cost: O(1) per value.
// Why: when hundreds of thousands of numbers are rendered one after another,
// a known count makes where each number ends follow from a predicted branch
// instead of from its digits, so the next piece's place never waits for a
// division.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "numbers/decimal.hpp"

namespace veldo {

namespace fixed_length_detail {

// "0000" "0001" ... "9999": 40,000 bytes, which stay in the caches
// through a report.
inline constexpr std::array<char, 40000> kDigitQuads = [] {
  std::array<char, 40000> quads{};
  for (std::size_t i = 0; i < 10000; ++i) {
    quads[4 * i] = static_cast<char>('0' + i / 1000);
    quads[4 * i + 1] = static_cast<char>('0' + i / 100 % 10);
    quads[4 * i + 2] = static_cast<char>('0' + i / 10 % 10);
    quads[4 * i + 3] = static_cast<char>('0' + i % 10);
  }
  return quads;
}();

inline constexpr std::uint64_t kChunk = 100'000'000;  // 10^8

// Exactly kLength digits of value, leading zeros included, in the
// arithmetic of U (a 32-bit value divides by 32-bit constants).
// Precondition: value < 10^kLength.
template <int kLength, class U>
inline void write_digits(char* out, U value) {
  static_assert(kLength >= 1 && kLength <= std::numeric_limits<U>::digits10 + 1);
  if constexpr (kLength > 16) {
    constexpr std::uint64_t kTwoChunks = kChunk * kChunk;
    const std::uint64_t rest = value % kTwoChunks;
    write_digits<kLength - 16>(out, value / kTwoChunks);
    write_digits<8>(out + kLength - 16, rest / kChunk);
    write_digits<8>(out + kLength - 8, rest % kChunk);
  } else if constexpr (kLength > 8) {
    constexpr U kChunkOfU = kChunk;
    write_digits<kLength - 8>(out, value / kChunkOfU);
    write_digits<8>(out + kLength - 8, value % kChunkOfU);
  } else if constexpr (kLength > 4) {
    const auto small = static_cast<std::uint32_t>(value);
    write_digits<kLength - 4>(out, small / 10000);
    write_digits<4>(out + kLength - 4, small % 10000);
  } else {
    // The last kLength of the four digits, the rest being leading zeros.
    std::memcpy(out, &kDigitQuads[4 * static_cast<std::uint32_t>(value) + 4 - kLength], kLength);
  }
}

// put_digits for either width: one jump on the length to a rendering
// unrolled for it. Lengths past U's widest (ten digits for 32 bits) break
// the precondition; they share the widest rendering so that both widths
// keep one table.
template <class U>
[[gnu::always_inline]] inline char* put_digits_of(char* out, U value, std::size_t length) {
  constexpr int kMost = std::numeric_limits<U>::digits10 + 1;
  assert(length >= 1 && length <= static_cast<std::size_t>(kMost));
  switch (length) {
    case 1: write_digits<1>(out, value); break;
    case 2: write_digits<2>(out, value); break;
    case 3: write_digits<3>(out, value); break;
    case 4: write_digits<4>(out, value); break;
    case 5: write_digits<5>(out, value); break;
    case 6: write_digits<6>(out, value); break;
    case 7: write_digits<7>(out, value); break;
    case 8: write_digits<8>(out, value); break;
    case 9: write_digits<9>(out, value); break;
    case 10: write_digits<10>(out, value); break;
    case 11: write_digits<std::min(11, kMost)>(out, value); break;
    case 12: write_digits<std::min(12, kMost)>(out, value); break;
    case 13: write_digits<std::min(13, kMost)>(out, value); break;
    case 14: write_digits<std::min(14, kMost)>(out, value); break;
    case 15: write_digits<std::min(15, kMost)>(out, value); break;
    case 16: write_digits<std::min(16, kMost)>(out, value); break;
    case 17: write_digits<std::min(17, kMost)>(out, value); break;
    case 18: write_digits<std::min(18, kMost)>(out, value); break;
    case 19: write_digits<std::min(19, kMost)>(out, value); break;
    default: write_digits<kMost>(out, value); break;
  }
  return out + length;
}

inline constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

}  // namespace fixed_length_detail

// Writes the `length` digits of value to out and returns their end.
// Precondition: 1 <= length <= kMaxDecimalDigits and length is the digit
// count of value (leading zeros are written for a longer length).
[[gnu::always_inline]] inline char* put_digits(char* out, std::uint64_t value, std::size_t length) {
  return fixed_length_detail::put_digits_of(out, value, length);
}

// put_digits for a value below 2^32, which has at most ten digits, with
// 32-bit arithmetic throughout.
[[gnu::always_inline]] inline char* put_digits(char* out, std::uint32_t value, std::size_t length) {
  return fixed_length_detail::put_digits_of(out, value, length);
}

// The digit count of the values of a sequence, kept from one value to the
// next with the range of values that have it: O(1) per value when the
// count changes by little along it.
class DecimalLength {
 public:
  // The count of `value`'s digits.
  std::size_t of(std::uint64_t value) {
    if (value < floor_ || value >= ceiling_) [[unlikely]]
      refit(value);
    return length_;
  }

 private:
  void refit(std::uint64_t value) {
    using fixed_length_detail::kPowersOfTen;
    while (length_ < kMaxDecimalDigits && value >= kPowersOfTen[length_]) ++length_;
    while (length_ > 1 && value < kPowersOfTen[length_ - 1]) --length_;
    floor_ = length_ == 1 ? 0 : kPowersOfTen[length_ - 1];
    // 10^20 is past 2^64: every value from 10^19 on has twenty digits.
    ceiling_ = length_ == kMaxDecimalDigits ? ~std::uint64_t{0} : kPowersOfTen[length_];
  }

  // Invariant: 1 <= length_ <= kMaxDecimalDigits, and the values in
  // [floor_, ceiling_) have length_ digits (the largest 64-bit value, with
  // twenty, too).
  std::size_t length_ = 1;
  std::uint64_t floor_ = 0;
  std::uint64_t ceiling_ = 10;
};

}  // namespace veldo
