#pragma once
// The character set of the user's terminal, as the locale names it.
//
// The logo's filled cell is U+2588, three bytes in UTF-8 (E2 96 88). A
// terminal set to an 8-bit character set (ISO-8859-x, KOI8-x, a code page)
// reads those bytes one character each, and two of them, 0x96 and 0x88,
// are C1 control characters there (0x88 sets a tab stop): the terminal is
// damaged until `reset`. Where the locale's character set is not UTF-8 the
// cell is therefore drawn as '#'. The C and POSIX locales name ASCII, which
// says nothing about the terminal; their users' terminals are UTF-8 today,
// so they keep the block.

#include <string_view>

namespace veldo {

// The locale's character set (LC_ALL, LC_CTYPE, LANG, as setlocale reads
// them) is UTF-8, or the ASCII of the C and POSIX locales. Decided once, on
// the first call; the program's own locale stays "C".
bool terminal_is_utf8();

// What the logo's filled cell is written as: U+2588 in UTF-8 where
// terminal_is_utf8(), else '#'. The same for a terminal, a pipe or a file.
std::string_view full_block_glyph();

// Whether a character set name, as nl_langinfo(CODESET) gives it, is UTF-8
// or ASCII. Case, '-' and '_' do not count: "utf8" is "UTF-8".
bool is_utf8_or_ascii(std::string_view codeset);

// The character set part of a locale name: "it_IT.ISO-8859-1@euro" gives
// "ISO-8859-1", a name without one ("C", "it_IT") gives "". Used when the
// locale is not installed, so that its name still decides.
std::string_view codeset_of_locale_name(std::string_view name);

}  // namespace veldo
