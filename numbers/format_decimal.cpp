#include "numbers/decimal.hpp"

#include <bit>
#include <cstring>

namespace veldo {
namespace {

// A long report renders hundreds of thousands of numbers, so the rendering
// has no loop and no branch on the number of digits within a chunk: a value
// is cut into chunks of eight digits (10^8 < 2^32), and each chunk becomes
// eight digit bytes at once, in the lanes of one 64-bit word (SWAR). The
// leading zero digits of the first chunk are the word's low zero bytes,
// counted with one trailing-zero count and shifted out.

constexpr std::uint64_t kChunk = 100'000'000;  // 10^8
constexpr std::uint64_t kAsciiZeros = 0x3030'3030'3030'3030ULL;

// The eight digits of value, leading zeros included, as bytes 0-9 in memory
// order on a little-endian machine: byte k holds the k-th digit from the
// left. Precondition: value < 10^8.
// Each step splits every lane in two: 10^4 by one division, then in the
// 32-bit lanes x / 100 = (x * 10486) >> 20 and in the 16-bit lanes
// x / 10 = (x * 103) >> 10, both exact in their ranges (x < 10^4 and x < 100)
// and with products that stay inside their lanes.
std::uint64_t digits_of_eight(std::uint32_t value) {
  const std::uint64_t quarters = (value / 10000) | (std::uint64_t{value % 10000} << 32);
  const std::uint64_t hundreds = ((quarters * 10486) >> 20) & 0x0000'007F'0000'007FULL;
  const std::uint64_t pairs = hundreds | ((quarters - 100 * hundreds) << 16);
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F'000F'000F'000FULL;
  return tens | ((pairs - 10 * tens) << 8);
}

void store(char* out, std::uint64_t bytes) { std::memcpy(out, &bytes, sizeof bytes); }

}  // namespace

static_assert(std::endian::native == std::endian::little,
              "the digit lanes are laid out for a little-endian store");

std::size_t format_decimal(std::uint64_t value, char* out) {
  if (value < kChunk) {
    const std::uint64_t digits = digits_of_eight(static_cast<std::uint32_t>(value));
    // Zero has no nonzero digit; the bit keeps its last digit.
    const int zeros = std::countr_zero(digits | (std::uint64_t{1} << 56)) / 8;
    store(out, (digits >> (8 * zeros)) | kAsciiZeros);
    return static_cast<std::size_t>(8 - zeros);
  }
  // value = (top * 10^8 + middle) * 10^8 + low, top < 1845: the first
  // sixteen digits in one 128-bit field, at least the first four of them
  // zeros and not all of them, then eight more.
  const std::uint64_t high = value / kChunk;
  const auto low = static_cast<std::uint32_t>(value % kChunk);
  const auto top = static_cast<std::uint32_t>(high / kChunk);
  const auto middle = static_cast<std::uint32_t>(high % kChunk);
  const std::uint64_t first = digits_of_eight(top);
  const std::uint64_t second = digits_of_eight(middle);
  const int zeros = first != 0 ? std::countr_zero(first) / 8 : 8 + std::countr_zero(second) / 8;
  __extension__ typedef unsigned __int128 u128;
  const u128 field = ((u128{second} << 64) | first) >> (8 * zeros);
  store(out, static_cast<std::uint64_t>(field) | kAsciiZeros);
  store(out + 8, static_cast<std::uint64_t>(field >> 64) | kAsciiZeros);
  const auto length = static_cast<std::size_t>(16 - zeros);
  store(out + length, digits_of_eight(low) | kAsciiZeros);
  return length + 8;
}

}  // namespace veldo
