#include "console/character_set.hpp"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

#if __has_include(<langinfo.h>)
#include <langinfo.h>
#define VELDO_HAS_LANGINFO 1
#endif

namespace veldo {
namespace {

// Letters and digits only, upper case: "ISO-8859-1" and "iso88591" alike.
std::string folded(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c == '-' || c == '_') continue;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// The locale name that setlocale(LC_CTYPE, "") would use.
std::string_view locale_name_from_environment() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

bool query_terminal_is_utf8() {
  const std::string_view name = locale_name_from_environment();
  // The C locale's character set is ASCII, and a name such as
  // "en_US.UTF-8" says its own: either way the answer needs no locale
  // loaded, which would cost more than the rest of a short run.
  if (name.empty() || name == "C" || name == "POSIX") return true;
  const std::string_view named = codeset_of_locale_name(name);
  if (!named.empty()) return is_utf8_or_ascii(named);
#ifdef VELDO_HAS_LANGINFO
  // A name without a character set ("it_IT") has the one its locale
  // defines. The locale is taken only to learn it; everything the program
  // does stays in the "C" locale.
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, "C");
    return is_utf8_or_ascii(codeset);
  }
#endif
  // Not installed, or no way to ask: the block, as in the C locale.
  return true;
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

bool terminal_is_utf8() {
  static const bool utf8 = query_terminal_is_utf8();
  return utf8;
}

std::string_view full_block_glyph() {
  return terminal_is_utf8() ? "\u2588" : "#";
}

}  // namespace veldo
