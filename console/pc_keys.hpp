#pragma once
// The PC keyboard's extended codes: what a key without a character reports
// after its 0, on a terminal (key_decoder.hpp) and on a Windows console
// (virtual_keys.hpp) alike, and what the line editor acts on.

namespace veldo::pc_key {

inline constexpr int kCtrlSpace = 3;  // Ctrl+Space and Ctrl+@, which send NUL
inline constexpr int kF1 = 59;        // F1..F10 are 59..68
inline constexpr int kF6 = 64;
inline constexpr int kF10 = 68;
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPageUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPageDown = 81;
inline constexpr int kInsert = 82;
inline constexpr int kDelete = 83;
inline constexpr int kF11 = 133;
inline constexpr int kF12 = 134;

// Whether `code` is one of the codes above.
constexpr bool is_extended_code(int code) {
  return code == kCtrlSpace || (code >= kF1 && code <= kF10) ||
         (code >= kHome && code <= kDelete) || code == kF11 || code == kF12;
}

}  // namespace veldo::pc_key
