/*
 * Checks decode_key, which takes the first key off a run of terminal bytes, against two tables.
 * The rows of the first are single calls: the bytes, whether more may come, and the return value,
 * codes and length that must result. Those of the second are whole byte runs, decoded by calling
 * decode_key repeatedly, each time past the bytes that the last key used up. A false return means
 * that the bytes so far only begin a key; the stream test then passes the same bytes again with
 * more_may_come false, and that call must yield a key.
 */
#include "console/key_decoder.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace veldo {
namespace {

using namespace std::string_view_literals;

// The extended code of a key that its code alone describes. The decoded rows that expect another
// extended code have code 0 beside it: Up is 0 and 72, while the letter a is 'a' and kNone.
constexpr int kNone = kNoExtendedCode;
constexpr bool kMore = true;    // more bytes may still come
// The flag can change the result for the same bytes: "\xe2\x82" is left waiting under kMore, but
// under kFinal it is a key with code 0xe2 that uses up both bytes.
constexpr bool kFinal = false;  // nothing more comes: the wait for the rest ended

struct DecodeCase {
  const char* what;
  // A plain literal converts to a view that ends before its first NUL, so the Ctrl+Space row needs
  // the sv suffix: without it the view would be empty instead of one byte long.
  std::string_view bytes;
  bool more_may_come;
  bool decoded;  // false: the bytes begin a longer key, wait for the rest
  // Compared, like the two fields below, only when `decoded` is true; the zeros in the waiting
  // rows are fillers.
  int code;
  int extended_code;
  // The bytes that the key uses up, which fixes where the next key starts. An unknown but complete
  // sequence counts whole: "\x1b[200~" is one key of code 27 and length 6, so none of it turns up
  // as typed text. A broken one stops before the breaking byte: "\x1b[\x1b[A" gives length 2, and
  // the second ESC begins the next key.
  std::size_t length;
};

// One row per rule of the key table, and per way a sequence can end badly.
const std::vector<DecodeCase> kDecodeCases = {
    // Bytes that are characters.
    {"letter", "a", kMore, true, 'a', kNone, 1},
    {"letter with more typed after it", "ab", kMore, true, 'a', kNone, 1},
    {"Enter in raw mode", "\r", kMore, true, 13, kNone, 1},
    {"Ctrl+C", "\x03", kMore, true, 3, kNone, 1},
    {"Ctrl+S", "\x13", kMore, true, 19, kNone, 1},
    {"Backspace", "\x7f", kMore, true, 127, kNone, 1},
    {"Ctrl+Space sends NUL, the PC's 0 then 3", "\0"sv, kMore, true, 0, 3, 1},

    // UTF-8: one key per character, its code point.
    {"two-byte character", "\xc3\xa8", kMore, true, 0xe8, kNone, 2},
    {"two-byte character whose lead has bit 4 set (Cyrillic)", "\xd0\x94", kMore, true, 0x414,
     kNone, 2},
    {"three-byte character", "\xe2\x82\xac", kMore, true, 0x20ac, kNone, 3},
    {"four-byte character", "\xf0\x9f\x98\x80", kMore, true, 0x1f600, kNone, 4},
    {"character followed by a letter", "\xc3\xa8x", kMore, true, 0xe8, kNone, 2},
    {"lead byte waits for its continuation", "\xe2\x82", kMore, false, 0, 0, 0},
    {"lead byte cut short", "\xe2\x82", kFinal, true, 0xe2, kNone, 2},
    {"lead byte alone (Latin-1 terminal)", "\xe8", kFinal, true, 0xe8, kNone, 1},
    {"broken character: the breaking byte is the next key", "\xc3x", kMore, true, 0xc3, kNone, 1},
    {"stray continuation byte", "\x80", kMore, true, 0x80, kNone, 1},
    {"overlong lead C0 is a byte of its own", "\xc0\x80", kMore, true, 0xc0, kNone, 1},
    {"surrogate after ED is no continuation", "\xed\xa0\x80", kMore, true, 0xed, kNone, 1},
    {"above U+10FFFF after F4 is no continuation", "\xf4\x90\x80\x80", kMore, true, 0xf4, kNone, 1},

    // Escape.
    {"ESC waits for what may follow", "\x1b", kMore, false, 0, 0, 0},
    {"lone ESC after the wait is Escape", "\x1b", kFinal, true, 27, kNone, 1},
    {"Alt+x: Escape, and x stays", "\x1bx", kMore, true, 27, kNone, 1},
    {"Escape twice", "\x1b\x1b", kMore, true, 27, kNone, 1},
    {"ESC [ waits for its final byte", "\x1b[", kMore, false, 0, 0, 0},
    {"ESC [ 1 ; waits for its final byte", "\x1b[1;", kMore, false, 0, 0, 0},
    {"ESC O waits for its final byte", "\x1bO", kMore, false, 0, 0, 0},
    {"ESC [ [ waits for its final byte", "\x1b[[", kMore, false, 0, 0, 0},
    {"unfinished ESC [ is one key", "\x1b[", kFinal, true, 27, kNone, 2},
    {"unfinished ESC [ 1 ; 5 is one key", "\x1b[1;5", kFinal, true, 27, kNone, 5},
    {"unfinished ESC O is one key", "\x1bO", kFinal, true, 27, kNone, 2},

    // Cursor keys, both forms, with and without a modifier.
    {"Up", "\x1b[A", kMore, true, 0, 72, 3},
    {"Down", "\x1b[B", kMore, true, 0, 80, 3},
    {"Right", "\x1b[C", kMore, true, 0, 77, 3},
    {"Left", "\x1b[D", kMore, true, 0, 75, 3},
    {"Up, application mode", "\x1bOA", kMore, true, 0, 72, 3},
    {"Left, application mode", "\x1bOD", kMore, true, 0, 75, 3},
    {"Ctrl+Up as tmux sends it", "\x1b[1;5A", kMore, true, 0, 72, 6},
    {"Shift+Right", "\x1b[1;2C", kMore, true, 0, 77, 6},
    {"Ctrl+Up, SS3 with modifier", "\x1bO5A", kMore, true, 0, 72, 4},
    {"Up followed by a letter", "\x1b[Ax", kMore, true, 0, 72, 3},
    {"two arrows in one read", "\x1b[A\x1b[B", kMore, true, 0, 72, 3},

    // Home and End in all their forms.
    {"Home CSI H", "\x1b[H", kMore, true, 0, 71, 3},
    {"Home SS3 H", "\x1bOH", kMore, true, 0, 71, 3},
    {"Home 1~", "\x1b[1~", kMore, true, 0, 71, 4},
    {"Home 7~", "\x1b[7~", kMore, true, 0, 71, 4},
    {"End CSI F", "\x1b[F", kMore, true, 0, 79, 3},
    {"End SS3 F", "\x1bOF", kMore, true, 0, 79, 3},
    {"End 4~", "\x1b[4~", kMore, true, 0, 79, 4},
    {"End 8~", "\x1b[8~", kMore, true, 0, 79, 4},
    {"Ctrl+End", "\x1b[1;5F", kMore, true, 0, 79, 6},

    // The editing block.
    {"Insert", "\x1b[2~", kMore, true, 0, 82, 4},
    {"Delete", "\x1b[3~", kMore, true, 0, 83, 4},
    {"Shift+Delete", "\x1b[3;2~", kMore, true, 0, 83, 6},
    {"Page Up", "\x1b[5~", kMore, true, 0, 73, 4},
    {"Page Down", "\x1b[6~", kMore, true, 0, 81, 4},

    // Function keys.
    {"F1 SS3", "\x1bOP", kMore, true, 0, 59, 3},
    {"F2 SS3", "\x1bOQ", kMore, true, 0, 60, 3},
    {"F3 SS3", "\x1bOR", kMore, true, 0, 61, 3},
    {"F4 SS3", "\x1bOS", kMore, true, 0, 62, 3},
    {"Shift+F1 xterm", "\x1b[1;2P", kMore, true, 0, 59, 6},
    {"F1 11~", "\x1b[11~", kMore, true, 0, 59, 5},
    {"F4 14~", "\x1b[14~", kMore, true, 0, 62, 5},
    {"F1 Linux console", "\x1b[[A", kMore, true, 0, 59, 4},
    {"F4 Linux console", "\x1b[[D", kMore, true, 0, 62, 4},
    {"F5 Linux console", "\x1b[[E", kMore, true, 0, 63, 4},
    {"F5", "\x1b[15~", kMore, true, 0, 63, 5},
    {"F6", "\x1b[17~", kMore, true, 0, 64, 5},
    {"F7", "\x1b[18~", kMore, true, 0, 65, 5},
    {"F8", "\x1b[19~", kMore, true, 0, 66, 5},
    {"F9", "\x1b[20~", kMore, true, 0, 67, 5},
    {"F10", "\x1b[21~", kMore, true, 0, 68, 5},
    {"F11", "\x1b[23~", kMore, true, 0, 133, 5},
    {"F12", "\x1b[24~", kMore, true, 0, 134, 5},
    {"Ctrl+F5", "\x1b[15;5~", kMore, true, 0, 63, 7},

    // Complete sequences that name no key: swallowed whole, never text.
    {"ESC [ 25 ~, F13 on some terminals", "\x1b[25~", kMore, true, 27, kNone, 5},
    {"the gap between F5 and F6, 16~", "\x1b[16~", kMore, true, 27, kNone, 5},
    {"bracketed paste start", "\x1b[200~", kMore, true, 27, kNone, 6},
    {"ESC [ @, whose final byte is the lowest there is", "\x1b[@", kMore, true, 27, kNone, 3},
    {"focus in", "\x1b[I", kMore, true, 27, kNone, 3},
    {"Shift+Tab", "\x1b[Z", kMore, true, 27, kNone, 3},
    {"cursor motion with a count is no key", "\x1b[2A", kMore, true, 27, kNone, 4},
    {"SGR mouse report", "\x1b[<0;10;20M", kMore, true, 27, kNone, 11},
    {"private marker before a letter", "\x1b[?1A", kMore, true, 27, kNone, 5},
    {"intermediate byte", "\x1b[1 q", kMore, true, 27, kNone, 5},
    {"tilde without number", "\x1b[~", kMore, true, 27, kNone, 3},
    {"huge number", "\x1b[99999999999~", kMore, true, 27, kNone, 14},
    {"keypad Enter, SS3 M", "\x1bOM", kMore, true, 27, kNone, 3},
    {"Linux console ESC [ [ with another letter", "\x1b[[Z", kMore, true, 27, kNone, 4},

    // Sequences broken by a byte that no sequence holds: that byte is the
    // next key.
    {"ESC [ then ESC", "\x1b[\x1b[A", kMore, true, 27, kNone, 2},
    {"ESC [ 1 then a control byte", "\x1b[1\x03", kMore, true, 27, kNone, 3},
    {"ESC [ [ then ESC", "\x1b[[\x1b", kMore, true, 27, kNone, 3},
    {"ESC O then a UTF-8 lead", "\x1bO\xc3\xa8", kMore, true, 27, kNone, 2},
    {"endless parameters end at the bound", "\x1b[11111111111111111111111111111111111111111111",
     kMore, true, 27, kNone, 32},
};

TEST(KeyDecoder, DecodesTheFirstKeyOfEachSequence) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.what);
    // Values that no row expects as a code or a length, so a code or length left unset by a
    // successful call shows up as a mismatch.
    KeyPress key{-7, -7, 99};
    // Copied before the call, to prove below that a false return leaves the key as it was.
    const KeyPress untouched = key;
    const bool decoded = decode_key(c.bytes, c.more_may_come, key);
    // Ends the test at the first row with the wrong return value, since the fields can't be judged
    // then. The field checks below use EXPECT, so one wrong field doesn't hide the others.
    ASSERT_EQ(c.decoded, decoded);
    if (!decoded) {
      EXPECT_EQ(untouched.code, key.code);
      EXPECT_EQ(untouched.extended_code, key.extended_code);
      EXPECT_EQ(untouched.length, key.length);
      continue;
    }
    EXPECT_EQ(c.code, key.code);
    EXPECT_EQ(c.extended_code, key.extended_code);
    EXPECT_EQ(c.length, key.length);
  }
}

struct StreamCase {
  const char* what;
  std::string_view bytes;  // all that arrives; nothing comes after it
  // A flat list: a key adds its code, then its extended code if it has one. Thus
  // "\x1b[Aa\x1b[1;5Bb" holds four keys but gives six numbers.
  std::vector<int> codes;  // as successive read_key calls give them
};

// A paste or a fast typist brings several keys in one read; each call
// takes exactly one and leaves the rest for the next.
const std::vector<StreamCase> kStreamCases = {
    {"arrows and letters", "\x1b[Aa\x1b[1;5Bb", {0, 72, 'a', 0, 80, 'b'}},
    {"function keys of three families", "\x1bOP\x1b[[E\x1b[24~", {0, 59, 0, 63, 0, 134}},
    {"unknown sequence between characters", "x\x1b[200~y", {'x', 27, 'y'}},
    {"Escape before a sequence", "\x1b\x1b[C", {27, 0, 77}},
    {"UTF-8 between escapes", "\x1b\xc3\xa8\x1b", {27, 0xe8, 27}},
    {"broken sequences", "\x1b[\x1b[\x1bO", {27, 27, 27}},
    {"bytes that begin nothing", "\xff\xfe\xc3\xe2\x82", {0xff, 0xfe, 0xc3, 0xe2}},
};

// For "\x1b\xc3\xa8\x1b" the first call gives 27 and moves on one byte, the next gives 0xe8 and
// moves on two, and the last ESC is refused under kMore, then gives 27 under kFinal.
TEST(KeyDecoder, TakesOneKeyAtATimeFromAStream) {
  for (const StreamCase& c : kStreamCases) {
    SCOPED_TRACE(c.what);
    std::vector<int> codes;
    std::size_t at = 0;
    while (at < c.bytes.size()) {
      // The loop condition keeps `at` below the size, so the view is never empty and substr cannot
      // throw.
      const std::string_view rest = c.bytes.substr(at);
      KeyPress key;
      // As read_key does: a key still open at the end of what arrived is
      // decoded again once the wait for its rest is over.
      if (!decode_key(rest, kMore, key)) {
        // Must succeed: with nothing more to come, a second refusal would leave no length to
        // advance by.
        ASSERT_TRUE(decode_key(rest, kFinal, key));
      }
      // A length of 0 would leave `at` in place and the loop would never end.
      ASSERT_GE(key.length, 1u);
      // A length beyond the remaining bytes would carry `at` past the end and quietly finish the
      // loop, so the overrun has to be caught here.
      ASSERT_LE(key.length, rest.size());
      at += key.length;
      codes.push_back(key.code);
      if (key.extended_code != kNone) codes.push_back(key.extended_code);
    }
    // Comparing the whole list after the loop catches a missing, extra or misplaced key as well as
    // a wrong code.
    EXPECT_EQ(c.codes, codes);
  }
}

}  // namespace
}  // namespace veldo
