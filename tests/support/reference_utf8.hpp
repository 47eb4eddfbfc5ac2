#pragma once
// UTF-8 written out from RFC 3629 for the console's tests and fuzz targets:
// kept apart from console/utf8.hpp on purpose, so that a fault there cannot
// hide in the check that should find it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veldo::test_support {

// The shortest UTF-8 of a code point up to U+10FFFF.
inline std::string reference_utf8(std::uint32_t code_point) {
  std::string out;
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xc0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xe0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  }
  return out;
}

// The bytes that a lead byte's high bits announce: 110xxxxx two, 1110xxxx
// three, 11110xxx four; every other byte one.
inline std::size_t reference_lead_length(unsigned char lead) {
  if ((lead & 0xe0) == 0xc0) return 2;
  if ((lead & 0xf0) == 0xe0) return 3;
  if ((lead & 0xf8) == 0xf0) return 4;
  return 1;
}

inline bool reference_is_continuation(unsigned char b) { return (b & 0xc0) == 0x80; }

// UTF-16's surrogates, U+D800 to U+DFFF, which UTF-8 never encodes.
inline bool reference_is_surrogate(std::uint32_t code_point) {
  return code_point >= 0xd800 && code_point <= 0xdfff;
}

}  // namespace veldo::test_support
