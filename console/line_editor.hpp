#pragma once
// The editing of the typed line at a terminal, as a PC console's own line
// input does it: characters insert at the cursor, Left and Right move it,
// Home and End (and Ctrl+A, Ctrl+E) go to the ends, Backspace deletes before
// the cursor and Delete at it, Esc clears the line. On top of those, the
// terminal user's own erase, kill and word-erase characters (stty) keep
// working, and the end-of-input character ends an empty line.
//
// Pure: keys come in decoded (key_decoder.hpp), and the bytes that draw the
// line come out; reading the keys and writing the bytes is the caller's.
//
// The line is drawn on a row of its own, from the row's first column: the
// prompt before it ends its last line. Each character is taken to be one
// column wide. A line wider than the terminal is shown through a window
// that follows the cursor, so that the cursor never leaves the row. The
// escape sequence used is ESC [ K (erase to the end of the row); CR goes to
// the row's first column.
//
// Costs: every operation is O(L) in the line's length L, which is at most
// kLineCapacity bytes.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/key_decoder.hpp"

namespace veldo {

// The most bytes the line holds. A number has at most 19 digits; the rest
// is room to edit a line typed wrong. A key that would go beyond is refused,
// as a PC console refuses keys once its line buffer is full.
inline constexpr std::size_t kLineCapacity = 256;

// A terminal's editing character that is turned off (stty erase undef).
inline constexpr int kNoCharacter = -1;

struct EditingRules {
  int erase = 0x7f;         // stty erase: delete before the cursor
  int kill = 0x15;          // stty kill: delete from the line's start to the cursor
  int word_erase = 0x17;    // stty werase: delete the word before the cursor
  int end_of_input = 0x04;  // stty eof: an empty line ends the input
};

struct LineState {
  // Characters are UTF-8; false for an 8-bit character set (ISO-8859-x,
  // KOI8-x), where every byte from 0xA0 up is a character of its own.
  bool utf8 = true;
  std::string bytes;             // the line, at most kLineCapacity bytes, whole characters only
  std::size_t cursor = 0;        // characters before the cursor
  std::size_t first_shown = 0;   // the character in the row's first column
  std::string shown;             // the bytes the row shows now
  std::size_t shown_cursor = 0;  // the column of the cursor on the row now
};

enum class LineOutcome {
  editing,       // the line goes on
  entered,       // Enter: the line is complete
  end_of_input,  // the end-of-input character on an empty line
};

// Applies one key to the line. `key_bytes` are the key's bytes as they
// came (key.length of them). Enter is CR or LF, whichever the terminal
// sends. Keys that edit nothing (Up, Down, function keys, unknown escape
// sequences, other control characters) change nothing; no byte of them
// enters the line.
LineOutcome edit_line(LineState& line, const KeyPress& key, std::string_view key_bytes,
                      const EditingRules& rules);

// The bytes that bring the row from what it shows to the line as it is now,
// on a terminal `columns` wide; empty when nothing changed. Typing at the
// end of the line writes just the new characters; any other change redraws
// the row. Updates what `line` records as shown.
std::string draw_line(LineState& line, std::size_t columns);

// The row no longer shows the line (the screen was used by another
// program): the next draw_line writes it whole, from the first column.
void forget_drawing(LineState& line);

}  // namespace veldo
