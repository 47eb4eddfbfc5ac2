#pragma once
// UTF-8 as the console reads and writes it: the length a lead byte
// announces, which bytes may continue it, and the encoding of a code point.
// Well formed means shortest form, no surrogate, nothing above U+10FFFF
// (RFC 3629).

#include <cstddef>
#include <string>

namespace veldo {

// UTF-16's surrogates, which no UTF-8 character encodes: a character above
// U+FFFF is a high one and then a low one in UTF-16, as a Windows console
// reads and writes it.
constexpr bool is_high_surrogate(int unit) { return unit >= 0xd800 && unit <= 0xdbff; }
constexpr bool is_low_surrogate(int unit) { return unit >= 0xdc00 && unit <= 0xdfff; }
constexpr int code_point_of_surrogates(int high, int low) {
  return 0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00);
}

// Bytes in a well-formed UTF-8 character that begins with `lead`; 1 for a
// byte that begins none (ASCII, a stray continuation byte, C0 and C1 as
// overlong leads, F5..FF).
constexpr std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 1;
}

// Whether `b` may stand at position `i` (1..3) of a character led by `lead`.
// The narrower ranges after E0, ED, F0 and F4 keep out overlong forms,
// surrogates and code points above U+10FFFF.
constexpr bool is_utf8_continuation(unsigned char lead, std::size_t i, unsigned char b) {
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (i == 1) {
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  }
  return b >= low && b <= high;
}

// The UTF-8 of a code point up to U+10FFFF.
inline std::string utf8_of(int code_point) {
  std::string out;
  const auto cp = static_cast<unsigned>(code_point);
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
  return out;
}

}  // namespace veldo
