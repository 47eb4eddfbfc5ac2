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

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Exactly kLength digits of value, leading zeros included.
// Precondition: value < 10^kLength.
template <int kLength>
inline void write_digits(char* out, std::uint64_t value) {
  static_assert(kLength >= 1 && kLength <= 20);
  if constexpr (kLength > 16) {
    constexpr std::uint64_t kTwoChunks = kChunk * kChunk;
    const std::uint64_t rest = value % kTwoChunks;
    write_digits<kLength - 16>(out, value / kTwoChunks);
    write_digits<8>(out + kLength - 16, rest / kChunk);
    write_digits<8>(out + kLength - 8, rest % kChunk);
  } else if constexpr (kLength > 8) {
    write_digits<kLength - 8>(out, value / kChunk);
    write_digits<8>(out + kLength - 8, value % kChunk);
  } else if constexpr (kLength > 4) {
    const auto small = static_cast<std::uint32_t>(value);
    write_digits<kLength - 4>(out, small / 10000);
    write_digits<4>(out + kLength - 4, small % 10000);
  } else {
    // The last kLength of the four digits, the rest being leading zeros.
    std::memcpy(out, &kDigitQuads[4 * static_cast<std::uint32_t>(value) + 4 - kLength], kLength);
  }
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
  using fixed_length_detail::write_digits;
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
    case 11: write_digits<11>(out, value); break;
    case 12: write_digits<12>(out, value); break;
    case 13: write_digits<13>(out, value); break;
    case 14: write_digits<14>(out, value); break;
    case 15: write_digits<15>(out, value); break;
    case 16: write_digits<16>(out, value); break;
    case 17: write_digits<17>(out, value); break;
    case 18: write_digits<18>(out, value); break;
    case 19: write_digits<19>(out, value); break;
    default: write_digits<20>(out, value); break;
  }
  return out + length;
}

// put_digits for a value below 2^32, which has at most ten digits, with
// 32-bit arithmetic throughout.
[[gnu::always_inline]] inline char* put_digits(char* out, std::uint32_t value, std::size_t length) {
  using fixed_length_detail::write_digits;
  constexpr std::uint32_t kChunk = 100'000'000;
  switch (length) {
    case 1: write_digits<1>(out, value); break;
    case 2: write_digits<2>(out, value); break;
    case 3: write_digits<3>(out, value); break;
    case 4: write_digits<4>(out, value); break;
    case 5: write_digits<5>(out, value); break;
    case 6: write_digits<6>(out, value); break;
    case 7: write_digits<7>(out, value); break;
    case 8: write_digits<8>(out, value); break;
    case 9:
      write_digits<1>(out, value / kChunk);
      write_digits<8>(out + 1, value % kChunk);
      break;
    default:
      write_digits<2>(out, value / kChunk);
      write_digits<8>(out + 2, value % kChunk);
      break;
  }
  return out + length;
}

// The digit count of the values of a sequence, kept from one value to the
// next with the range of values that have it: O(1) per value when the
// count changes by little along it.
class DecimalLength {
 public:
  // The count of `value`'s digits.
  std::size_t of(std::uint64_t value) {
    if (value < floor_ || value >= ceiling_) [[unlikely]] refit(value);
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
