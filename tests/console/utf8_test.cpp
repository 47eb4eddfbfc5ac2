#include "console/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/reference_utf8.hpp"

namespace veldo {
namespace {

using namespace std::string_view_literals;

struct EncodingCase {
  const char* what;
  int code_point;
  std::string_view bytes;
};

// Written out: the examples of RFC 3629's section 7, and the first and the
// last code point of each length and on each side of the surrogates.
const std::vector<EncodingCase> kEncodings = {
    {"A", 0x41, "A"},
    {"NOT IDENTICAL TO", 0x2262, "\xe2\x89\xa2"},
    {"GREEK CAPITAL LETTER ALPHA", 0x391, "\xce\x91"},
    {"Korean han", 0xd55c, "\xed\x95\x9c"},
    {"Korean guk", 0xad6d, "\xea\xb5\xad"},
    {"Korean eo", 0xc5b4, "\xec\x96\xb4"},
    {"Japanese ni", 0x65e5, "\xe6\x97\xa5"},
    {"Japanese hon", 0x672c, "\xe6\x9c\xac"},
    {"Japanese go", 0x8a9e, "\xe8\xaa\x9e"},
    {"ZERO WIDTH NO-BREAK SPACE", 0xfeff, "\xef\xbb\xbf"},
    {"a CJK ideograph above U+FFFF", 0x233b4, "\xf0\xa3\x8e\xb4"},
    {"NUL", 0x00, "\0"sv},
    {"last of one byte", 0x7f, "\x7f"},
    {"first of two bytes", 0x80, "\xc2\x80"},
    {"last of two bytes", 0x7ff, "\xdf\xbf"},
    {"first of three bytes", 0x800, "\xe0\xa0\x80"},
    {"last before the surrogates", 0xd7ff, "\xed\x9f\xbf"},
    {"first after the surrogates", 0xe000, "\xee\x80\x80"},
    {"last of three bytes", 0xffff, "\xef\xbf\xbf"},
    {"first of four bytes", 0x10000, "\xf0\x90\x80\x80"},
    {"last code point", 0x10ffff, "\xf4\x8f\xbf\xbf"},
};

TEST(Utf8, EncodesTheWrittenOutCodePoints) {
  for (const EncodingCase& c : kEncodings) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(std::string(c.bytes), utf8_of(c.code_point));
    // The oracle that the fuzz targets rely on reads the same table.
    std::uint32_t code_point = 0;
    std::size_t length = 0;
    ASSERT_TRUE(test_support::reference_decode_utf8(c.bytes, code_point, length));
    EXPECT_EQ(static_cast<std::uint32_t>(c.code_point), code_point);
    EXPECT_EQ(c.bytes.size(), length);
  }
}

TEST(Utf8, EveryCodePointEncodesToTheFormThatReadsBackToIt) {
  int failures = 0;
  for (std::uint32_t cp = 0; cp <= 0x10ffff && failures < 10; ++cp) {
    if (test_support::reference_is_surrogate(cp)) continue;
    const std::string bytes = utf8_of(static_cast<int>(cp));
    std::uint32_t decoded = 0;
    std::size_t length = 0;
    if (!test_support::reference_decode_utf8(bytes, decoded, length) || length != bytes.size() ||
        decoded != cp) {
      ADD_FAILURE() << "U+" << std::hex << cp;
      ++failures;
    }
  }
}

// The key decoder takes a character's length from its lead byte and checks
// each further byte against the lead: both as RFC 3629's syntax has them,
// for every lead and every byte after it.
TEST(Utf8, LeadLengthsAndContinuationRangesAreTheRfcs) {
  for (unsigned lead = 0; lead <= 0xff; ++lead) {
    SCOPED_TRACE("lead " + std::to_string(lead));
    const test_support::Utf8Form* form =
        test_support::reference_form_of(static_cast<unsigned char>(lead));
    const std::size_t length = form == nullptr ? 1 : form->length;
    EXPECT_EQ(length, utf8_length(static_cast<unsigned char>(lead)));
    if (length == 1) continue;
    for (unsigned b = 0; b <= 0xff; ++b) {
      const auto lead_byte = static_cast<unsigned char>(lead);
      const auto byte = static_cast<unsigned char>(b);
      EXPECT_EQ(b >= form->second_low && b <= form->second_high,
                is_utf8_continuation(lead_byte, 1, byte))
          << "second byte " << b;
      for (std::size_t i = 2; i < length; ++i) {
        EXPECT_EQ(b >= 0x80 && b <= 0xbf, is_utf8_continuation(lead_byte, i, byte))
            << "byte " << i + 1 << ": " << b;
      }
    }
  }
}

struct SurrogateCase {
  int high;
  int low;
  int code_point;
};

// As UTF-16 (RFC 2781) writes them: a Windows console gives a character
// above U+FFFF as two key events.
const std::vector<SurrogateCase> kSurrogatePairs = {
    {0xd800, 0xdc00, 0x10000},
    {0xd83d, 0xde00, 0x1f600},
    {0xd84c, 0xdfb4, 0x233b4},
    {0xdbff, 0xdfff, 0x10ffff},
};

TEST(Utf8, SurrogatePairsGiveTheirCodePoint) {
  for (const SurrogateCase& c : kSurrogatePairs) {
    SCOPED_TRACE(c.code_point);
    EXPECT_TRUE(is_high_surrogate(c.high));
    EXPECT_FALSE(is_low_surrogate(c.high));
    EXPECT_TRUE(is_low_surrogate(c.low));
    EXPECT_FALSE(is_high_surrogate(c.low));
    EXPECT_EQ(c.code_point, code_point_of_surrogates(c.high, c.low));
  }
  for (const int outside : {0xd7ff, 0xe000}) {
    EXPECT_FALSE(is_high_surrogate(outside) || is_low_surrogate(outside)) << outside;
  }
}

}  // namespace
}  // namespace veldo
