#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numbers/decimal.hpp"
#include "numbers/decimal_counter.hpp"
#include "numbers/fixed_length_decimal.hpp"

namespace veldo {
namespace {

using namespace std::string_literals;

// What the out-parameter holds before each call; it must still hold it after
// every rejection.
constexpr std::uint64_t kUntouched = 0xDEADBEEFCAFEF00DULL;

struct ParseCase {
  std::string text;
  bool accepted;
  std::uint64_t value;  // meaningful only when accepted
};

TEST(ParseNumber, AcceptsExactlyThePlainDecimalFormBelowTheBound) {
  const std::vector<ParseCase> cases = {
      {"", false, 0},
      {"0", true, 0},
      {"00", false, 0},
      {"007", false, 0},
      {"09", false, 0},
      {"1", true, 1},
      {"9", true, 9},
      {"10", true, 10},
      {"90", true, 90},
      {"4294967296", true, 4294967296ULL},
      {"18446744073709551615", false, 0},  // 2^64 - 1 has 20 digits
      {"999999999999999999", true, 999999999999999999ULL},
      {"1000000000000000000", true, 1000000000000000000ULL},
      {"8999999999999999999", true, 8999999999999999999ULL},
      {"8000000000000000000", true, 8000000000000000000ULL},
      {"1999999999999999999", true, 1999999999999999999ULL},
      {"9000000000000000000", false, 0},
      {"9000000000000000001", false, 0},
      {"9999999999999999999", false, 0},
      {"0000000000000000000", false, 0},
      {"10000000000000000000", false, 0},
      {"12a", false, 0},
      {" 12", false, 0},
      {"12 ", false, 0},
      {"+5", false, 0},
      {"-5", false, 0},
      {"1\r", false, 0},
      {"1\0"s, false, 0},
      {"\0"s
       "1",
       false, 0},
      {"1\x80", false, 0},
      {"1\xff", false, 0},
      {"1/", false, 0},  // the bytes just outside '0'..'9'
      {"1:", false, 0},
      {"1.000", false, 0},
      {"1e3", false, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::uint64_t number = kUntouched;
    EXPECT_EQ(c.accepted, parse_number(c.text, number));
    EXPECT_EQ(c.accepted ? c.value : kUntouched, number);
  }
}

TEST(ToDecimal, RendersEveryValueExactly) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "0"},
      {1, "1"},
      {9, "9"},
      {10, "10"},
      {99, "99"},
      {100, "100"},
      {305, "305"},
      {4294967296ULL, "4294967296"},
      {999999999999999999ULL, "999999999999999999"},
      {1000000000000000000ULL, "1000000000000000000"},
      {8999999999999999999ULL, "8999999999999999999"},
      {9999999999999999999ULL, "9999999999999999999"},
      {10000000000000000000ULL, "10000000000000000000"},
      {18446744073709551615ULL, "18446744073709551615"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(text, to_decimal(value));
  }
}

// Every text that is accepted comes back byte for byte, and every value in
// range goes there and back: checked at each power of ten and its neighbours
// and at values drawn across the whole range.
TEST(DecimalRoundTrip, ParseAndRenderAreInverseOnTheAcceptedRange) {
  std::vector<std::uint64_t> values = {0, kLargestNumber, kLargestNumber - 1};
  for (std::uint64_t p = 1; p <= 1000000000000000000ULL; p *= 10) {
    values.insert(values.end(), {p - 1, p, p + 1, 2 * p, 9 * p - 1});
  }
  std::mt19937_64 random(20261221);
  std::uniform_int_distribution<std::uint64_t> any(0, kLargestNumber);
  for (int i = 0; i < 10000; ++i) values.push_back(any(random));

  for (const std::uint64_t value : values) {
    if (value > kLargestNumber) continue;
    SCOPED_TRACE(value);
    const std::string text = to_decimal(value);
    EXPECT_EQ(std::to_string(value), text);
    std::uint64_t parsed = kUntouched;
    ASSERT_TRUE(parse_number(text, parsed));
    EXPECT_EQ(value, parsed);
  }
}

// The fast rendering against the plain one: every value up to 10^5, each
// length's edges, chunks of eight digits that are zero or all nines (the
// places where a lane or a leading-zero count could go wrong), and values
// of every length drawn at random; no byte is written past the room.
TEST(FormatDecimal, AgreesWithToDecimalAndStaysInItsRoom) {
  std::vector<std::uint64_t> values;
  for (std::uint64_t v = 0; v <= 100000; ++v) values.push_back(v);
  for (std::uint64_t p = 10;; p *= 10) {
    values.insert(values.end(), {p - 1, p, p + 1});
    if (p == 10000000000000000000ULL) break;  // 10^19, the last power of ten below 2^64
  }
  constexpr std::uint64_t kChunk = 100000000;
  for (const std::uint64_t top : {0ULL, 1ULL, 9ULL, 10ULL, 999ULL, 1844ULL}) {
    for (const std::uint64_t middle : {0ULL, 1ULL, 10000000ULL, 99999999ULL}) {
      for (const std::uint64_t low : {0ULL, 1ULL, 10000ULL, 99999999ULL}) {
        values.push_back((top * kChunk + middle) * kChunk + low);
      }
    }
  }
  values.push_back(18446744073709551615ULL);
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 100000; ++i) values.push_back(random() >> (random() % 64));

  constexpr std::size_t kGuard = 8;
  for (const std::uint64_t value : values) {
    SCOPED_TRACE(value);
    char room[kMaxDecimalDigits + kGuard];
    std::fill(std::begin(room), std::end(room), '#');
    const std::size_t length = format_decimal(value, room);
    ASSERT_LE(length, kMaxDecimalDigits);
    EXPECT_EQ(to_decimal(value), std::string(room, length));
    EXPECT_EQ(std::string(kGuard, '#'), std::string(room + kMaxDecimalDigits, kGuard));
  }
}

// Every digit count, at its edges and at random, each value measured by a
// DecimalLength that has just seen a far longer or shorter value, then
// written with that count: exactly its text, and nothing past it.
TEST(PutDigits, WritesExactlyTheDigitsOfTheMeasuredLength) {
  std::vector<std::uint64_t> values = {0, 1, 9, 18446744073709551615ULL};
  for (std::uint64_t p = 10;; p *= 10) {
    values.insert(values.end(), {p - 1, p, p + 1});
    if (p == 10000000000000000000ULL) break;  // 10^19
  }
  std::mt19937_64 random(20261223);
  for (int i = 0; i < 100000; ++i) values.push_back(random() >> (random() % 64));

  constexpr std::size_t kGuard = 8;
  DecimalLength length;
  for (const std::uint64_t value : values) {
    SCOPED_TRACE(value);
    const std::string text = to_decimal(value);
    ASSERT_EQ(text.size(), length.of(value));
    char room[kMaxDecimalDigits + kGuard];
    std::fill(std::begin(room), std::end(room), '#');
    ASSERT_EQ(room + text.size(), put_digits(room, value, text.size()));
    EXPECT_EQ(text, std::string(room, text.size()));
    EXPECT_EQ(std::string(kMaxDecimalDigits + kGuard - text.size(), '#'),
              std::string(room + text.size(), kMaxDecimalDigits + kGuard - text.size()));
    if (value <= UINT32_MAX) {
      std::fill(std::begin(room), std::end(room), '#');
      ASSERT_EQ(room + text.size(),
                put_digits(room, static_cast<std::uint32_t>(value), text.size()));
      EXPECT_EQ(text, std::string(room, text.size()));
      EXPECT_EQ(std::string(kMaxDecimalDigits + kGuard - text.size(), '#'),
                std::string(room + text.size(), kMaxDecimalDigits + kGuard - text.size()));
    }
  }
}

// The counts along the sequences that a report walks: falling and rising
// by one, across every power of ten.
TEST(DecimalLength, FollowsMonotoneSequences) {
  DecimalLength falling;
  DecimalLength rising;
  for (std::uint64_t p = 10000000000000000000ULL; p >= 10; p /= 10) {
    for (const std::uint64_t value : {p + 1, p, p - 1}) {
      ASSERT_EQ(to_decimal(value).size(), falling.of(value)) << value;
    }
  }
  for (std::uint64_t p = 10; p <= 10000000000000000000ULL / 10; p *= 10) {
    for (const std::uint64_t value : {p - 1, p, p + 1}) {
      ASSERT_EQ(to_decimal(value).size(), rising.of(value)) << value;
    }
  }
}

// The counted text against the rendered one, from several starts: through
// every carry up to a million, and up to the largest count, whose text
// fills the word.
TEST(DecimalCounter, CountsAsToDecimalRenders) {
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> runs = {
      {0, 1000001}, {9999990, 20}, {DecimalCounter::kMax - 3, 3}};
  for (const auto& [start, steps] : runs) {
    DecimalCounter counter(start);
    for (std::uint64_t value = start; value < start + steps; ++value) {
      ASSERT_EQ(to_decimal(value), counter.text()) << "from " << start;
      char copy[8];
      ASSERT_EQ(copy + counter.size(), counter.copy_to(copy));
      ASSERT_EQ(counter.text(), std::string(copy, counter.size()));
      counter.increment();
    }
    EXPECT_EQ(to_decimal(start + steps), counter.text()) << "from " << start;
  }
}

TEST(ParseNumber, NineteenDigitsDependOnlyOnTheFirstDigit) {
  std::mt19937_64 random(7);
  for (char first = '1'; first <= '9'; ++first) {
    for (int i = 0; i < 200; ++i) {
      std::string text(1, first);
      for (int d = 0; d < 18; ++d) text += static_cast<char>('0' + random() % 10);
      SCOPED_TRACE(text);
      std::uint64_t number = kUntouched;
      EXPECT_EQ(first != '9', parse_number(text, number));
    }
  }
}

}  // namespace
}  // namespace veldo
