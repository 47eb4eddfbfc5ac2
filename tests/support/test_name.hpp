#pragma once
// A table row's words as the name of its parametrised test, which may hold
// only letters, digits and '_': "a NUL after the digits" is
// ANULAfterTheDigits. Words are the runs of letters and digits; each starts
// with a capital.

#include <string>
#include <string_view>

namespace veldo::test_support {

inline std::string test_name(std::string_view words) {
  std::string name;
  bool word_start = true;
  for (const char c : words) {
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    const bool digit = c >= '0' && c <= '9';
    if (!lower && !upper && !digit) {
      word_start = true;
      continue;
    }
    name += word_start && lower ? static_cast<char>(c - 'a' + 'A') : c;
    word_start = false;
  }
  return name;
}

// Names the rows of INSTANTIATE_TEST_SUITE_P by their field `name`.
struct RowName {
  template <typename ParamInfo>
  std::string operator()(const ParamInfo& row) const {
    return test_name(row.param.name);
  }
};

}  // namespace veldo::test_support
