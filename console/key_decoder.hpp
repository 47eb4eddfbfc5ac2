#pragma once
// Turning the bytes a terminal sends into key presses.
//
// A terminal reports a key as a byte (letters, digits, Enter, Ctrl+letter),
// as a UTF-8 character of two to four bytes, or, for a key without a
// character, as an escape sequence. The codes follow the PC keyboard: a key
// without a character is 0 followed by its extended code (72 for Up, 59 for
// F1), so that the caller can give the second code on its next call.
//
// Sequences recognised (any ";modifier" parameter is ignored, so Ctrl+Up
// sent as ESC [ 1 ; 5 A is Up):
//   Up Down Right Left   72 80 77 75   ESC [ A..D    ESC O A..D
//   Home                 71            ESC [ H       ESC O H      ESC [ 1 ~  ESC [ 7 ~
//   End                  79            ESC [ F       ESC O F      ESC [ 4 ~  ESC [ 8 ~
//   Insert Delete        82 83         ESC [ 2 ~     ESC [ 3 ~
//   Page Up, Page Down   73 81         ESC [ 5 ~     ESC [ 6 ~
//   F1..F4               59..62        ESC O P..S    ESC [ P..S   ESC [ 11..14 ~  ESC [ [ A..D
//   F5                   63            ESC [ 15 ~    ESC [ [ E
//   F6..F10              64..68        ESC [ 17..21 ~
//   F11 F12              133 134       ESC [ 23 ~    ESC [ 24 ~
// ESC [ [ x is the Linux console's form; ESC [ P..S is xterm's F1..F4 with
// a modifier (ESC [ 1 ; 2 P).
//
// The decoder is a pure function of the bytes, so the caller decides how
// long to wait for the rest of a key; a lone ESC is the Escape key only when
// nothing follows it within a short time.

#include <cstddef>
#include <string_view>

namespace veldo {

// The code of a key press that has no extended code to follow.
inline constexpr int kNoExtendedCode = -1;

struct KeyPress {
  // The key's character: a byte's value (Ctrl+C is 3, Enter in raw mode 13,
  // Escape 27), the Unicode code point of a UTF-8 character (232 for è),
  // or 0 for a key without a character. An escape sequence that names no
  // key in the table is reported as 27, the Escape byte that began it.
  int code = 0;
  // For a key without a character, its PC keyboard code, owed to the next
  // call; kNoExtendedCode otherwise.
  int extended_code = kNoExtendedCode;
  // Bytes that make up the key, at least 1.
  std::size_t length = 0;
};

// Decodes the first key in `bytes`. Precondition: `bytes` is not empty.
// Returns false, leaving `key` untouched, when `bytes` is the beginning of a
// longer key and `more_may_come`: the caller waits for more bytes or for the
// end of that wait, then calls again. With `more_may_come` false it always
// decodes: an unfinished sequence is one key (27), a lone ESC is Escape, a
// UTF-8 lead byte without its continuation is a key of its own.
//
// Never consumes more than one key: ESC followed by a byte that starts no
// sequence is 27 of length 1, and that byte is the next key. A byte that
// cannot be part of a sequence ends it there, unconsumed.
bool decode_key(std::string_view bytes, bool more_may_come, KeyPress& key);

}  // namespace veldo
