#include "console/line_editor.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/pc_keys.hpp"
#include "console/utf8.hpp"

namespace veldo {
namespace {

constexpr int kEnterCr = '\r';
constexpr int kEnterLf = '\n';
constexpr int kEscape = 0x1b;
constexpr int kCtrlA = 0x01;
constexpr int kCtrlE = 0x05;
// What a Backspace key sends: DEL on most terminals, BS on some. Both
// delete before the cursor whatever stty erase says, as a PC console's
// Backspace always does.
constexpr int kDelete = 0x7f;
constexpr int kBackspace = 0x08;

// The first code point of the Latin-1 block's printable half: U+0080 to
// U+009F are the C1 controls, which a terminal obeys instead of showing.
constexpr int kFirstPrintableAboveAscii = 0xa0;

// Bytes of the character at `at`. The line holds whole characters only, so
// a UTF-8 lead byte tells the length.
std::size_t character_length(std::string_view bytes, std::size_t at, bool utf8) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  return utf8 ? utf8_length(lead) : 1;
}

// The byte offset of character `index` (at most the line's length).
std::size_t offset_of(std::string_view bytes, std::size_t index, bool utf8) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < index && at < bytes.size(); ++i) {
    at += character_length(bytes, at, utf8);
  }
  return at;
}

std::size_t characters_in(std::string_view bytes, bool utf8) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < bytes.size(); at += character_length(bytes, at, utf8)) ++count;
  return count;
}

void insert(LineState& line, std::string_view character, bool utf8) {
  if (line.bytes.size() + character.size() > kLineCapacity) return;
  line.bytes.insert(offset_of(line.bytes, line.cursor, utf8), character);
  ++line.cursor;
}

// Deletes the characters [from, to).
void erase_characters(LineState& line, std::size_t from, std::size_t to, bool utf8) {
  const std::size_t begin = offset_of(line.bytes, from, utf8);
  const std::size_t end = offset_of(line.bytes, to, utf8);
  line.bytes.erase(begin, end - begin);
  if (line.cursor > to) {
    line.cursor -= to - from;
  } else if (line.cursor > from) {
    line.cursor = from;
  }
}

void delete_before_cursor(LineState& line, bool utf8) {
  if (line.cursor > 0) erase_characters(line, line.cursor - 1, line.cursor, utf8);
}

void delete_at_cursor(LineState& line, bool utf8) {
  if (line.cursor < characters_in(line.bytes, utf8)) {
    erase_characters(line, line.cursor, line.cursor + 1, utf8);
  }
}

// The spaces before the cursor, then the word before them, as a shell's
// Ctrl+W does.
void delete_word_before_cursor(LineState& line, bool utf8) {
  std::size_t from = line.cursor;
  const auto is_space_before = [&](std::size_t index) {
    return line.bytes[offset_of(line.bytes, index - 1, utf8)] == ' ';
  };
  while (from > 0 && is_space_before(from)) --from;
  while (from > 0 && !is_space_before(from)) --from;
  erase_characters(line, from, line.cursor, utf8);
}

LineOutcome edit_with_byte(LineState& line, int byte, const EditingRules& rules) {
  const bool utf8 = line.utf8;
  if (byte == kEnterCr || byte == kEnterLf) return LineOutcome::entered;
  // The terminal's own characters first: a user who set stty erase '#'
  // erases with '#' rather than typing it.
  if (byte == rules.end_of_input) {
    if (line.bytes.empty()) return LineOutcome::end_of_input;
    delete_at_cursor(line, utf8);
  } else if (byte == rules.erase || byte == kDelete || byte == kBackspace) {
    delete_before_cursor(line, utf8);
  } else if (byte == rules.kill) {
    erase_characters(line, 0, line.cursor, utf8);
  } else if (byte == rules.word_erase) {
    delete_word_before_cursor(line, utf8);
  } else if (byte == kCtrlA) {
    line.cursor = 0;
  } else if (byte == kCtrlE) {
    line.cursor = characters_in(line.bytes, utf8);
  } else if (byte == kEscape) {
    line.bytes.clear();
    line.cursor = 0;
  } else if ((byte >= 0x20 && byte < 0x7f) || (!utf8 && byte >= kFirstPrintableAboveAscii)) {
    insert(line, std::string(1, static_cast<char>(byte)), utf8);
  }
  // Any other control character (Tab among them) enters nothing, so that
  // the row shows exactly the line that is read.
  return LineOutcome::editing;
}

void edit_with_pc_key(LineState& line, int pc_code, bool utf8) {
  switch (pc_code) {
    case pc_key::kLeft:
      if (line.cursor > 0) --line.cursor;
      break;
    case pc_key::kRight:
      line.cursor = std::min(line.cursor + 1, characters_in(line.bytes, utf8));
      break;
    case pc_key::kHome: line.cursor = 0; break;
    case pc_key::kEnd: line.cursor = characters_in(line.bytes, utf8); break;
    case pc_key::kDelete: delete_at_cursor(line, utf8); break;
    default: break;  // Up, Down, Page Up, Insert, the function keys: nothing to do in one line
  }
}

}  // namespace

LineOutcome edit_line(LineState& line, const KeyPress& key, std::string_view key_bytes,
                      const EditingRules& rules) {
  assert(key_bytes.size() == key.length);
  if (key.extended_code != kNoExtendedCode) {
    edit_with_pc_key(line, key.extended_code, line.utf8);
    return LineOutcome::editing;
  }
  if (key.length == 1) {
    const int byte = static_cast<unsigned char>(key_bytes[0]);
    // In UTF-8 a lone byte from 0x80 up is no character: nothing shows it.
    if (line.utf8 && byte >= 0x80) return LineOutcome::editing;
    return edit_with_byte(line, byte, rules);
  }
  // Several bytes: an escape sequence that names no key, a UTF-8
  // character, or the bytes of a broken one.
  if (line.utf8) {
    // Re-encoding tells a whole character from the bytes of a broken one
    // that the decoder hands over as one key.
    if (key.code >= kFirstPrintableAboveAscii && utf8_of(key.code) == key_bytes) {
      insert(line, key_bytes, true);
    }
  } else if (key.code != kEscape) {
    // An 8-bit terminal sent these bytes one character each; the decoder
    // took them for UTF-8.
    for (const char b : key_bytes) edit_with_byte(line, static_cast<unsigned char>(b), rules);
  }
  return LineOutcome::editing;
}

std::string draw_line(LineState& line, std::size_t columns) {
  const bool utf8 = line.utf8;
  // The row's last column stays empty: a character written there would make
  // the terminal wrap to the next row, away from the line. So the window
  // shows at most `width` characters, and the cursor may stand just after
  // them, in the last column.
  const std::size_t width = columns > 0 ? columns - 1 : 0;
  const std::size_t length = characters_in(line.bytes, utf8);
  // Keep the cursor in the window, and no more of the window empty than
  // the line leaves empty.
  if (line.first_shown + width > length) line.first_shown = length > width ? length - width : 0;
  if (line.cursor < line.first_shown) line.first_shown = line.cursor;
  if (line.cursor > line.first_shown + width) line.first_shown = line.cursor - width;

  const std::size_t begin = offset_of(line.bytes, line.first_shown, utf8);
  const std::size_t count = std::min(width, length - line.first_shown);
  const std::size_t end = offset_of(line.bytes, line.first_shown + count, utf8);
  const std::string_view row = std::string_view(line.bytes).substr(begin, end - begin);
  const std::size_t column = line.cursor - line.first_shown;

  std::string out;
  const std::size_t shown_count = characters_in(line.shown, utf8);
  if (row == line.shown && column == line.shown_cursor) return out;
  if (row.substr(0, line.shown.size()) == line.shown && line.shown_cursor == shown_count &&
      column == count) {
    out += row.substr(line.shown.size());  // typed at the end: the characters themselves
  } else {
    out += '\r';
    out += row;
    out += "\x1b[K";
    if (column < count) {
      // Back to the cursor by writing again what lies before it: the
      // terminal places it, whatever the characters' widths.
      out += '\r';
      out += row.substr(0, offset_of(row, column, utf8));
    }
  }
  line.shown = row;
  line.shown_cursor = column;
  return out;
}

void forget_drawing(LineState& line) {
  line.shown.clear();
  line.shown_cursor = 0;
}

}  // namespace veldo
