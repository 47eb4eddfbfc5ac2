#include "console/character_set.hpp"

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

#include <langinfo.h>

namespace veldo {
namespace {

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
  // A name without a character set ("it_IT") has the one its locale
  // defines. The locale is taken only to learn it; everything the program
  // does stays in the "C" locale.
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, "C");
    return is_utf8_or_ascii(codeset);
  }
  // Not installed: the block, as in the C locale.
  return true;
}

}  // namespace

bool terminal_is_utf8() {
  static const bool utf8 = query_terminal_is_utf8();
  return utf8;
}

}  // namespace veldo
