#include "console/key_decoder.hpp"

#include <cassert>
#include <cstddef>
#include <string_view>

#include "console/pc_keys.hpp"
#include "console/utf8.hpp"

namespace veldo {
namespace {

constexpr unsigned char kEscape = 0x1b;

// Real keys send a few bytes; the bound keeps a stream of parameter bytes
// from being read as one endless sequence.
constexpr std::size_t kLongestSequence = 32;

// Numeric parameters of real keys have at most two digits; anything larger
// names no key, and the bound keeps the arithmetic small.
constexpr int kParameterCeiling = 1000;

KeyPress character(int code, std::size_t length) { return KeyPress{code, kNoExtendedCode, length}; }

KeyPress without_character(int pc_code, std::size_t length) { return KeyPress{0, pc_code, length}; }

KeyPress unknown_sequence(std::size_t length) { return KeyPress{kEscape, kNoExtendedCode, length}; }

unsigned char byte_at(std::string_view bytes, std::size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

bool is_parameter_byte(unsigned char b) { return b >= 0x30 && b <= 0x3f; }
bool is_intermediate_byte(unsigned char b) { return b >= 0x20 && b <= 0x2f; }
bool is_final_byte(unsigned char b) { return b >= 0x40 && b <= 0x7e; }

// The key of a sequence that ends in a letter, after CSI or SS3; 0 when the
// letter names none.
int letter_key(unsigned char final) {
  switch (final) {
    case 'A': return pc_key::kUp;
    case 'B': return pc_key::kDown;
    case 'C': return pc_key::kRight;
    case 'D': return pc_key::kLeft;
    case 'H': return pc_key::kHome;
    case 'F': return pc_key::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return pc_key::kF1 + (final - 'P');  // F1..F4
    default: return 0;
  }
}

// The key of ESC [ number ~ (the VT220 numbering); 0 when it names none.
int tilde_key(int number) {
  switch (number) {
    case 1:
    case 7: return pc_key::kHome;
    case 4:
    case 8: return pc_key::kEnd;
    case 2: return pc_key::kInsert;
    case 3: return pc_key::kDelete;
    case 5: return pc_key::kPageUp;
    case 6: return pc_key::kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return pc_key::kF1 + (number - 11);  // F1..F5
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return pc_key::kF6 + (number - 17);  // F6..F10
    case 23: return pc_key::kF11;
    case 24: return pc_key::kF12;
    default: return 0;
  }
}

// The first numeric parameter of [begin, end), or -1 when it is empty or is
// not a plain number (a private marker such as '<' or '?' comes first).
int first_parameter(std::string_view bytes, std::size_t begin, std::size_t end) {
  int value = -1;
  for (std::size_t i = begin; i < end; ++i) {
    const unsigned char b = byte_at(bytes, i);
    if (b == ';' || b == ':') break;
    if (b < '0' || b > '9') return -1;
    if (value < 0) value = 0;
    if (value < kParameterCeiling) value = value * 10 + (b - '0');
  }
  return value;
}

// ESC [ [ A..E: the Linux console's F1..F5.
bool decode_linux_function_key(std::string_view bytes, bool more_may_come, KeyPress& key) {
  if (bytes.size() < 4) {
    if (more_may_come) return false;
    key = unknown_sequence(bytes.size());
    return true;
  }
  const unsigned char final = byte_at(bytes, 3);
  if (final >= 'A' && final <= 'E') {
    key = without_character(pc_key::kF1 + (final - 'A'), 4);
  } else {
    key = unknown_sequence(is_final_byte(final) ? 4 : 3);
  }
  return true;
}

// ESC [ or ESC O, then parameter bytes, intermediate bytes (CSI only) and
// one final byte, as ECMA-48 lays out a control sequence.
bool decode_sequence(std::string_view bytes, bool more_may_come, KeyPress& key) {
  const bool csi = bytes[1] == '[';
  if (csi && bytes.size() > 2 && bytes[2] == '[') {
    return decode_linux_function_key(bytes, more_may_come, key);
  }
  std::size_t i = 2;
  while (i < bytes.size() && i < kLongestSequence && is_parameter_byte(byte_at(bytes, i))) ++i;
  const std::size_t parameters_end = i;
  while (csi && i < bytes.size() && i < kLongestSequence && is_intermediate_byte(byte_at(bytes, i)))
    ++i;
  if (i == kLongestSequence) {
    key = unknown_sequence(i);
    return true;
  }
  if (i == bytes.size()) {
    if (more_may_come) return false;
    key = unknown_sequence(i);
    return true;
  }
  const unsigned char final = byte_at(bytes, i);
  if (!is_final_byte(final)) {
    // A byte that no sequence holds ends this one and is the next key.
    key = unknown_sequence(i);
    return true;
  }
  const std::size_t length = i + 1;
  int code = 0;
  if (parameters_end == i) {
    const int number = first_parameter(bytes, 2, parameters_end);
    if (final == '~') {
      if (csi) code = tilde_key(number);
    } else if (parameters_end == 2 || number == 1 || (!csi && number > 0)) {
      // Letter keys carry no number, or 1 when a modifier follows
      // (ESC [ 1 ; 5 A); SS3 forms put the modifier in place of the number
      // (ESC O 5 A). ESC [ 2 A is a cursor motion, not a key.
      code = letter_key(final);
    }
  }
  key = code != 0 ? without_character(code, length) : unknown_sequence(length);
  return true;
}

bool decode_escape(std::string_view bytes, bool more_may_come, KeyPress& key) {
  if (bytes.size() == 1) {
    if (more_may_come) return false;
    key = character(kEscape, 1);  // the Escape key itself
    return true;
  }
  if (bytes[1] == '[' || bytes[1] == 'O') return decode_sequence(bytes, more_may_come, key);
  // Alt+x and the like: Escape, then the byte as a key of its own.
  key = character(kEscape, 1);
  return true;
}

bool decode_utf8(std::string_view bytes, bool more_may_come, KeyPress& key) {
  const unsigned char lead = byte_at(bytes, 0);
  const std::size_t length = utf8_length(lead);
  int code_point = lead & (length == 2 ? 0x1f : length == 3 ? 0x0f : 0x07);
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) {
      if (more_may_come) return false;
      key = character(lead, i);  // cut short: what arrived is one key
      return true;
    }
    const unsigned char b = byte_at(bytes, i);
    if (!is_utf8_continuation(lead, i, b)) {
      key = character(lead, i);  // broken: `b` is the next key
      return true;
    }
    code_point = (code_point << 6) | (b & 0x3f);
  }
  key = character(code_point, length);
  return true;
}

}  // namespace

bool decode_key(std::string_view bytes, bool more_may_come, KeyPress& key) {
  assert(!bytes.empty());
  const unsigned char first = byte_at(bytes, 0);
  if (first == kEscape) return decode_escape(bytes, more_may_come, key);
  // Ctrl+Space and Ctrl+@ send NUL; the PC keyboard reports that key as 0
  // followed by 3, and a lone 0 would announce a code that never comes.
  if (first == 0) {
    key = without_character(pc_key::kCtrlSpace, 1);
    return true;
  }
  if (utf8_length(first) > 1) return decode_utf8(bytes, more_may_come, key);
  key = character(first, 1);
  return true;
}

}  // namespace veldo
