#pragma once
// UTF-8 as RFC 3629 writes it down, for the console's tests and fuzz
// targets: the syntax of a well-formed character (its section 4) as a
// table, and a decoder that reads the bytes by that table back to their
// code point. The console goes the other way, from the code point to the
// bytes, with bit masks (console/utf8.hpp); this shares none of its code
// or constants, so that a fault there cannot hide in the check that should
// find it.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veldo::test_support {

// One line of RFC 3629's UTF8-char rule: a lead byte in [lead_low,
// lead_high], a second byte in [second_low, second_high], then tail bytes
// (80 to BF) up to `length` bytes in all. The narrow second-byte ranges are
// what keep out overlong forms (after E0 and F0), surrogates (after ED)
// and code points above U+10FFFF (after F4).
struct Utf8Form {
  unsigned lead_low;
  unsigned lead_high;
  unsigned second_low;
  unsigned second_high;
  std::size_t length;
};

inline constexpr Utf8Form kRfc3629Forms[] = {
    // UTF8-1
    {0x00, 0x7f, 0, 0, 1},
    // UTF8-2
    {0xc2, 0xdf, 0x80, 0xbf, 2},
    // UTF8-3
    {0xe0, 0xe0, 0xa0, 0xbf, 3},
    {0xe1, 0xec, 0x80, 0xbf, 3},
    {0xed, 0xed, 0x80, 0x9f, 3},
    {0xee, 0xef, 0x80, 0xbf, 3},
    // UTF8-4
    {0xf0, 0xf0, 0x90, 0xbf, 4},
    {0xf1, 0xf3, 0x80, 0xbf, 4},
    {0xf4, 0xf4, 0x80, 0x8f, 4},
};

// The form whose lead byte is `lead`; nullptr for a byte that begins no
// character (80 to C1, F5 to FF).
inline const Utf8Form* reference_form_of(unsigned char lead) {
  for (const Utf8Form& form : kRfc3629Forms) {
    if (lead >= form.lead_low && lead <= form.lead_high) return &form;
  }
  return nullptr;
}

// The first character of `bytes` when it is whole and well formed: its code
// point and its length in bytes. False for bytes that begin no character,
// a character broken by a byte outside its range, or one cut short.
//
// The lead byte of an n-byte form is n ones, a zero, then its share of the
// value: the byte less C0, E0 or F0. Each further byte carries six bits
// above 80. So the code point is the lead's share, times 64 for each
// further byte, plus that byte's excess over 80.
inline bool reference_decode_utf8(std::string_view bytes, std::uint32_t& code_point,
                                  std::size_t& length) {
  if (bytes.empty()) return false;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const Utf8Form* form = reference_form_of(lead);
  if (form == nullptr || bytes.size() < form->length) return false;
  constexpr unsigned kLowestLead[] = {0, 0x00, 0xc0, 0xe0, 0xf0};
  std::uint32_t value = lead - kLowestLead[form->length];
  for (std::size_t i = 1; i < form->length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const bool in_range =
        i == 1 ? b >= form->second_low && b <= form->second_high : b >= 0x80 && b <= 0xbf;
    if (!in_range) return false;
    value = value * 64 + (b - 0x80u);
  }
  code_point = value;
  length = form->length;
  return true;
}

// The bytes that a lead byte's high bits announce (RFC 3629, section 3):
// 110xxxxx two, 1110xxxx three, 11110xxx four; every other byte one.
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
