/*
 * Types byte strings into a LineState and checks the text, the cursor and the outcome, then what
 * draw_line writes to show the line on one terminal row. Keys pass through the real decoder, so
 * the tests cover decode_key and edit_line together. Drawing is checked on a model row that
 * receives the written bytes, or on those bytes directly where their amount matters. The LineState
 * carries both the text and the memory of what was last drawn, so a draw depends on the draws
 * before it, until forget_drawing drops that memory.
 */
#include "console/line_editor.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/key_decoder.hpp"
#include "tests/support/terminal_row.hpp"

namespace veldo {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kLeft = "\x1b[D";
constexpr std::string_view kRight = "\x1b[C";

struct Typed {
  LineOutcome outcome = LineOutcome::editing;
  std::size_t keys_used = 0;  // keys taken before the line ended, or all of them
  std::size_t bytes_used = 0;
};

// Feeds `keys` to the editor one decoded key at a time, as the terminal
// side does once each key is whole, until the line ends.
Typed type_into(LineState& line, std::string_view keys, const EditingRules& rules) {
  Typed typed;
  while (typed.bytes_used < keys.size()) {
    const std::string_view rest = keys.substr(typed.bytes_used);
    KeyPress key;
    // Nothing follows the end of `keys`, so a key still open there is decoded again as final. In
    // "1\x1b[1;" the last four bytes become one key that enters nothing.
    if (!decode_key(rest, true, key)) decode_key(rest, false, key);
    // The editor gets the key's bytes along with its code, because the code alone is ambiguous:
    // 0xe8 comes from the single byte "\xe8" as well as from "\xc3\xa8". In an 8-bit character set
    // the second is one decoded key but two characters, so a DEL after it leaves "\xc3".
    typed.outcome = edit_line(line, key, rest.substr(0, key.length), rules);
    typed.bytes_used += key.length;
    ++typed.keys_used;
    // Keys after the end of the line stay untaken: "12\r34" stops at the CR, and 34 never reaches
    // the editor.
    if (typed.outcome != LineOutcome::editing) break;
  }
  return typed;
}

// Each argument is the code of the character that does the job, or kNoCharacter to turn the job
// off. With '#' and '@' as erase and kill, "99@13#2" becomes 99, nothing, 13, 1 and then 12.
EditingRules user_rules(int erase, int kill, int word_erase, int end_of_input) {
  EditingRules rules;
  rules.erase = erase;
  rules.kill = kill;
  rules.word_erase = word_erase;
  rules.end_of_input = end_of_input;
  return rules;
}

struct EditCase {
  const char* what;
  std::string_view keys;
  std::string_view line;  // the line once the keys are typed
  std::size_t cursor;     // in characters
  LineOutcome outcome = LineOutcome::editing;
  // The default rules erase with DEL, kill with Ctrl+U, erase a word with Ctrl+W and end the input
  // with Ctrl+D. A row with its own rules replaces all four, so it repeats those that it keeps.
  EditingRules rules = {};
  // When false, each byte is a character of its own, whatever the decoder made of it, except that
  // control bytes such as 0x85 and 0x9b still enter nothing.
  bool utf8 = true;
};

// Literals are split where a hex digit follows a hex escape: "\x01" and "1" written as one would
// read as the single escape \x011. Word erase takes the spaces before the cursor first, then the
// word: "12 34" with two spaces after it becomes "12 ", cursor 3.
const std::vector<EditCase> kEditCases = {
    {"typing", "1234", "1234", 4},
    {"Enter as CR ends the line; nothing after it is taken", "12\r34", "12", 2,
     LineOutcome::entered},
    {"Enter as LF (ICRNL) ends the line", "12\n", "12", 2, LineOutcome::entered},
    {"Left then a digit inserts before the last one",
     "1234\x1b[D"
     "5",
     "12354", 4},
    {"Left as the application-mode sequence",
     "1234\x1bOD"
     "5",
     "12354", 4},
    {"Right after two Lefts",
     "124\x1b[D\x1b[D\x1b[C"
     "3",
     "1234", 3},
    {"Right at the end stays there",
     "12\x1b[C\x1b[C"
     "3",
     "123", 3},
    {"Left at the start stays there",
     "2\x1b[D\x1b[D\x1b[D"
     "1",
     "12", 1},
    {"Home, all four forms, and End",
     "3\x1b[H"
     "2\x1bOH"
     "1\x1b[1~"
     "0\x1b[F"
     "4",
     "01234", 5},
    {"Ctrl+A and Ctrl+E",
     "23\x01"
     "1\x05"
     "4",
     "1234", 4},
    {"Backspace as DEL",
     "13\x7f"
     "2",
     "12", 2},
    {"Backspace as BS",
     "13\x08"
     "2",
     "12", 2},
    {"Backspace in the middle", "1x2\x1b[D\x7f", "12", 1},
    {"Backspace at the start deletes nothing", "12\x01\x7f", "12", 0},
    {"Delete at the cursor", "1x2\x1b[D\x1b[D\x1b[3~", "12", 1},
    {"Delete at the end deletes nothing", "12\x1b[3~", "12", 2},
    {"Esc clears the whole line, cursor anywhere",
     "99\x1b[D\x1b"
     "12",
     "12", 2},
    {"Esc followed at once by a key (Alt+key) still clears",
     "99\x1b"
     "1",
     "1", 1},
    {"Ctrl+U kills from the start to the cursor",
     "99\x15"
     "12",
     "12", 2},
    {"Ctrl+U in the middle keeps what follows the cursor", "9912\x1b[D\x1b[D\x15", "12", 0},
    {"Ctrl+W erases the word and the spaces before the cursor", "12 34  \x17", "12 ", 3},
    {"Ctrl+W twice", "12 34\x17\x17", "", 0},
    {"Ctrl+D on an empty line ends the input",
     "\x04"
     "12",
     "", 0, LineOutcome::end_of_input},
    {"Ctrl+D on a line cleared by Esc ends the input", "9\x1b\x04", "", 0,
     LineOutcome::end_of_input},
    {"Ctrl+D in a line deletes at the cursor", "1x2\x1b[D\x1b[D\x04", "12", 1},
    {"Ctrl+D at the end of a line does nothing", "12\x04", "12", 2},
    {"Up, Down, F1, F12, Page Up, Insert enter nothing",
     "1\x1b[A\x1b[B\x1bOP\x1b[24~\x1b[5~\x1b[2~"
     "2",
     "12", 2},
    {"Ctrl+Up, and a sequence naming no key, enter nothing",
     "1\x1b[1;5A\x1b[200~"
     "2",
     "12", 2},
    {"an unfinished sequence enters nothing", "1\x1b[1;", "1", 1},
    {"Tab, Ctrl+G, NUL and other control characters enter nothing",
     "1\t\x07\0\x1c"
     "2"sv,
     "12", 2},

    {"a UTF-8 character is one step of the cursor",
     "1\xc3\xa8"
     "2\x1b[D\x1b[D\x1b[3~",
     "12", 1},
    {"a UTF-8 character is deleted whole by Backspace", "12\xe2\x82\xac\x7f", "12", 2},
    {"a four-byte character, and an insert before it",
     "\xf0\x9f\x98\x80\x01"
     "1",
     "1\xf0\x9f\x98\x80", 1},
    {"bytes of no UTF-8 character enter nothing",
     "1\xff\xc0\x80\xe2\x82"
     "2",
     "12", 2},
    {"C1 controls as UTF-8 (U+0085) enter nothing",
     "1\xc2\x85"
     "2",
     "12", 2},

    {"user's erase character: stty erase '#' kill '@'", "99@13#2", "12", 2, LineOutcome::editing,
     user_rules('#', '@', 0x17, 0x04)},
    {"user's kill character: Ctrl+U kills nothing then",
     "1\x15"
     "2",
     "12", 2, LineOutcome::editing, user_rules(0x7f, 0x18, 0x17, 0x04)},
    {"user's kill character Ctrl+X",
     "99\x18"
     "12",
     "12", 2, LineOutcome::editing, user_rules(0x7f, 0x18, 0x17, 0x04)},
    {"user's word-erase character Ctrl+B; Ctrl+W is then no key",
     "1 99\x02\x7f\x17"
     "2",
     "12", 2, LineOutcome::editing, user_rules(0x7f, 0x15, 0x02, 0x04)},
    {"word erase turned off", "12 34\x17", "12 34", 5, LineOutcome::editing,
     user_rules(0x7f, 0x15, kNoCharacter, 0x04)},
    {"end of input as Ctrl+Z: Ctrl+D is then no key", "\x04\x1a", "", 0, LineOutcome::end_of_input,
     user_rules(0x7f, 0x15, 0x17, 0x1a)},

    {"8-bit character set: a Latin-1 byte is one character",
     "1\xe8"
     "2\x1b[D\x7f",
     "12",
     1,
     LineOutcome::editing,
     {},
     false},
    {"8-bit character set: bytes that look like UTF-8 are two characters",
     "\xc3\xa8\x7f",
     "\xc3",
     1,
     LineOutcome::editing,
     {},
     false},
    {"8-bit character set: 0xA0, the no-break space of Latin-1, is a character",
     "1\xa0"
     "2",
     "1\xa0"
     "2",
     3,
     LineOutcome::editing,
     {},
     false},
    {"8-bit character set: C1 bytes enter nothing",
     "1\x85\x9b"
     "2",
     "12",
     2,
     LineOutcome::editing,
     {},
     false},
};

TEST(LineEditor, EachKeyEditsTheLineAsAPcConsoleDoes) {
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.what);
    LineState line;
    line.utf8 = c.utf8;
    const Typed typed = type_into(line, c.keys, c.rules);
    EXPECT_EQ(c.line, line.bytes);
    // The cursor counts characters while the line holds bytes: after a four-byte character, Ctrl+A
    // and a 1, the line has five bytes and the cursor is 1.
    EXPECT_EQ(c.cursor, line.cursor);
    EXPECT_EQ(c.outcome, typed.outcome);
  }
}

TEST(LineEditor, KeepsAtMostItsCapacityWhateverIsTyped) {
  LineState line;
  // Fifty more than fit: the surplus must be dropped without ending the line or pushing out what
  // is already there.
  std::string many(kLineCapacity + 50, '7');
  type_into(line, many, {});
  EXPECT_EQ(std::string(kLineCapacity, '7'), line.bytes);
  // A character of several bytes that does not fit whole is refused whole.
  type_into(line, "\x7f\x7f\x7f\xe2\x82\xac\xe2\x82\xac", {});
  // The capacity is in bytes. Three deletions free three bytes, the first euro sign takes exactly
  // those, and the second finds no room.
  EXPECT_EQ(std::string(kLineCapacity - 3, '7') + "\xe2\x82\xac", line.bytes);
  // Room again after deleting: editing goes on.
  type_into(line,
            "\x1b"
            "12",
            {});
  EXPECT_EQ("12", line.bytes);
}

struct DrawCase {
  const char* what;
  // Text fills at most columns - 1 cells, since a character in the last column can make a terminal
  // wrap. The cursor may stand in that free cell.
  std::size_t columns;
  // How the keys are split matters: one element of 16 characters is a single draw, while the same
  // characters as 16 elements would move the window step by step.
  std::vector<std::string_view> keys;  // drawn after each element
  std::string_view row;                // what the row shows at the end
  std::size_t cursor_column;
};

// The window in numbers, for 10 columns and 9 cells of text: 16 characters with the cursor at 16
// are shown from character 7, cursor in column 9. Three deletions put the cursor at 13 and the
// window slides back to start at 4, so that the row stays full.
const std::vector<DrawCase> kDrawCases = {
    {"typing", 80, {"1", "2", "3"}, "123", 3},
    {"an insert in the middle", 80, {"1234", kLeft, kLeft, "9"}, "12934", 3},
    {"Esc clears what was shown", 80, {"123456", "\x1b", "7"}, "7", 1},
    {"a deletion shortens the row", 80, {"12345", "\x01", "\x1b[3~", "\x1b[3~"}, "345", 0},
    {"UTF-8 characters",
     80,
     {"\xc3\xa8\xe2\x82\xac", kLeft, "1"},
     "\xc3\xa8"
     "1\xe2\x82\xac",
     2},
    {"a line wider than the row: the window follows the cursor to the end",
     10,
     {"1234567890ABCDEF"},
     "890ABCDEF",
     9},
    {"typed key by key past the edge",
     10,
     {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "A", "B"},
     "4567890AB",
     9},
    {"and back to the start", 10, {"1234567890ABCDEF", "\x1b[H"}, "123456789", 0},
    {"then right past the window's edge",
     10,
     {"1234567890ABCDEF", "\x1b[H", kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight,
      kRight, kRight},
     "234567890",
     9},
    {"deleting at the end of a long line fills the window from the left",
     10,
     {"1234567890ABCDEF", "\x7f\x7f\x7f"},
     "567890ABC",
     9},
    {"a row of one column cannot show much, and never wraps", 1, {"12", kLeft}, "", 0},
};

TEST(LineEditor, DrawingKeepsTheRowEqualToTheLineAndTheCursorOnIt) {
  for (const DrawCase& c : kDrawCases) {
    SCOPED_TRACE(c.what);
    LineState line;
    // One row lives through all draws of a case, so anything that a later draw fails to erase is
    // still there when the text is compared.
    test_support::TerminalRow row(c.columns);
    for (const std::string_view keys : c.keys) {
      type_into(line, keys, {});
      row.receive(draw_line(line, c.columns));
      EXPECT_FALSE(row.wrapped) << "a character went into the last column";
      EXPECT_FALSE(row.unknown_byte);
      // Checked after each draw, as a later one could cover a misplaced cursor. first_shown is
      // read after draw_line, which alone is told the width and so places the window.
      EXPECT_EQ(line.cursor - line.first_shown, row.cursor);
    }
    EXPECT_EQ(c.row, row.text());
    EXPECT_EQ(c.cursor_column, row.cursor);
  }
}

TEST(LineEditor, TypingAtTheEndWritesOnlyTheCharacters) {
  LineState line;
  std::string written;
  for (const std::string_view key : {"1"sv, "2"sv, "\xc3\xa8"sv, "3"sv}) {
    type_into(line, key, {});
    // The four draws must add up to the five typed bytes, so none of them may contain a cursor
    // movement or an erasure.
    written += draw_line(line, 80);
  }
  EXPECT_EQ(
      "12\xc3\xa8"
      "3",
      written);
  EXPECT_EQ("", draw_line(line, 80)) << "nothing changed, nothing written";
  type_into(line, "\x1b[A", {});
  EXPECT_EQ("", draw_line(line, 80)) << "Up changes nothing";
}

TEST(LineEditor, AForgottenRowIsDrawnWholeFromItsStart) {
  LineState line;
  type_into(line,
            "1234"
            "\x1b[D",
            {});
  // The result is dropped on purpose: the line now counts as drawn, although the row created below
  // has received nothing.
  static_cast<void>(draw_line(line, 80));
  // Without this the next draw would find nothing changed and return no bytes, leaving the new row
  // blank.
  forget_drawing(line);
  test_support::TerminalRow row(80);
  row.receive(draw_line(line, 80));
  EXPECT_EQ("1234", row.text());
  // Left moved the cursor from 4 to 3, and the full redraw has to bring it back there after
  // writing the text.
  EXPECT_EQ(3u, row.cursor);
}

}  // namespace
}  // namespace veldo
