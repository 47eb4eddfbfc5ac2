#include "console/character_set.hpp"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace veldo {
namespace {

struct CodesetCase {
  std::string_view codeset;  // as nl_langinfo(CODESET) gives it
  bool utf8_or_ascii;
};

// The names glibc gives, the spellings that locale names use, and the
// accepted names in lower case, which the fold takes letter by letter.
const std::vector<CodesetCase> kCodesetCases = {
    {"UTF-8", true},        {"utf8", true},    {"ANSI_X3.4-1968", true}, {"ASCII", true},
    {"US-ASCII", true},     {"", true},        {"ISO-8859-1", false},    {"iso88591", false},
    {"ISO-8859-15", false}, {"KOI8-R", false}, {"CP1252", false},        {"EUC-JP", false},
    {"GB18030", false},     {"UTF-16", false}, {"us-ascii", true},       {"ansi_x3.4-1968", true},
};

TEST(CharacterSet, OnlyUtf8AndAsciiKeepTheFullBlock) {
  for (const CodesetCase& c : kCodesetCases) {
    SCOPED_TRACE(c.codeset);
    EXPECT_EQ(c.utf8_or_ascii, is_utf8_or_ascii(c.codeset));
  }
}

struct LocaleNameCase {
  std::string_view name;
  // The part after the dot and before any @ modifier, spelled as it stood: de_DE.iso885915@euro
  // gives iso885915.
  std::string_view codeset;
};

TEST(CharacterSet, TheCodesetOfALocaleName) {
  const std::vector<LocaleNameCase> cases = {
      {"it_IT.ISO-8859-1", "ISO-8859-1"},
      {"de_DE.iso885915@euro", "iso885915"},
      {"ru_RU.KOI8-R", "KOI8-R"},
      {"C.UTF-8", "UTF-8"},
      {"C", ""},
      {"POSIX", ""},
      {"it_IT@euro", ""},
      {"", ""},
  };
  for (const LocaleNameCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.codeset, codeset_of_locale_name(c.name));
  }
}

}  // namespace
}  // namespace veldo
