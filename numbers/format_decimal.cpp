#include "numbers/decimal.hpp"

#include <array>
#include <cstring>

namespace veldo {
namespace {

// The report renders hundreds of thousands of numbers, so the rendering
// avoids 64-bit divisions: a value is cut into chunks of eight digits
// (10^8 < 2^32), each rendered with 32-bit arithmetic two digits at a time.

constexpr std::uint32_t kChunk = 100'000'000;  // 10^8

// "00" "01" ... "99".
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

void write_two(char* out, std::uint32_t value) { std::memcpy(out, &kDigitPairs[2 * value], 2); }

// Exactly eight digits, leading zeros included. Precondition: value < 10^8.
void write_eight(char* out, std::uint32_t value) {
  const std::uint32_t high = value / 10000;
  const std::uint32_t low = value % 10000;
  write_two(out, high / 100);
  write_two(out + 2, high % 100);
  write_two(out + 4, low / 100);
  write_two(out + 6, low % 100);
}

// The digits of value without leading zeros. Precondition: value < 10^8.
std::size_t write_leading(char* out, std::uint32_t value) {
  std::size_t length = 1;
  for (std::uint32_t power = 10; power <= value; power *= 10) ++length;
  char* last = out + length;
  while (value >= 100) {
    last -= 2;
    write_two(last, value % 100);
    value /= 100;
  }
  if (value >= 10) {
    write_two(last - 2, value);
  } else {
    last[-1] = static_cast<char>('0' + value);
  }
  return length;
}

}  // namespace

std::size_t format_decimal(std::uint64_t value, char* out) {
  if (value < kChunk) return write_leading(out, static_cast<std::uint32_t>(value));
  const auto low = static_cast<std::uint32_t>(value % kChunk);
  const std::uint64_t rest = value / kChunk;
  std::size_t length = 0;
  if (rest < kChunk) {
    length = write_leading(out, static_cast<std::uint32_t>(rest));
  } else {
    // rest < 2^64 / 10^8 < 10^12, so its top part is below 10^4.
    length = write_leading(out, static_cast<std::uint32_t>(rest / kChunk));
    write_eight(out + length, static_cast<std::uint32_t>(rest % kChunk));
    length += 8;
  }
  write_eight(out + length, low);
  return length + 8;
}

}  // namespace veldo
