#include "console/character_set.hpp"

#include <string>
#include <string_view>

namespace veldo {
namespace {

// Letters and digits only, upper case: "ISO-8859-1" and "iso88591" alike.
// Codeset names are ASCII, so the fold is ASCII's, whatever the locale:
// std::toupper would read the C library's 56 KiB of locale tables, a page
// fault of a run for one letter (doc/performance.md).
std::string folded(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c == '-' || c == '_') continue;
    out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

}  // namespace

bool is_utf8_or_ascii(std::string_view codeset) {
  const std::string name = folded(codeset);
  // "ANSI_X3.4-1968" is glibc's name for the ASCII of the C locale.
  return name.empty() || name == "UTF8" || name == "ANSIX3.41968" || name == "ASCII" ||
         name == "USASCII";
}

std::string_view codeset_of_locale_name(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view rest = name.substr(dot + 1);
  return rest.substr(0, rest.find('@'));
}

std::string_view full_block_glyph() { return terminal_is_utf8() ? "\u2588" : "#"; }

}  // namespace veldo
