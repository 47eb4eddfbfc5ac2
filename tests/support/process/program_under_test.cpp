#include "tests/support/process/program_under_test.hpp"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#ifndef VELDO_PROGRAM_PATH
#error "VELDO_PROGRAM_PATH must name the built program"
#endif

namespace veldo::test_support {

const ProgramUnderTest& program_under_test() {
  static const ProgramUnderTest under_test = [] {
    ProgramUnderTest p;
    const char* named = std::getenv("VELDO_PROGRAM");
    p.program = named != nullptr && *named != '\0' ? named : VELDO_PROGRAM_PATH;
    const std::string_view exe = ".exe";
    if (p.program.size() > exe.size() &&
        std::string_view(p.program).substr(p.program.size() - exe.size()) == exe) {
      // Wine's loader takes a closed descriptor 0 or 1 for its own
      // connection to its server, so a Windows program is left without a
      // standard handle by start_without_handles.exe, built beside it.
      const char* loader = std::getenv("WINE_LOADER");
      p.loader = loader != nullptr && *loader != '\0' ? loader : "/usr/lib/wine/wine64";
      const std::size_t folder = p.program.find_last_of('/');
      p.launcher = (folder == std::string::npos ? std::string() : p.program.substr(0, folder + 1)) +
                   "start_without_handles.exe";
      p.text_mode = true;
    }
    return p;
  }();
  return under_test;
}

ChildEnvironment::ChildEnvironment(const std::vector<std::string>& changes) {
  const auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view name = name_of(*entry);
    bool changed = false;
    for (const std::string& change : changes) changed = changed || name_of(change) == name;
    if (!changed) entries_.emplace_back(*entry);
  }
  for (const std::string& change : changes) {
    if (change.find('=') != std::string::npos) entries_.push_back(change);
  }
}

char* const* ChildEnvironment::pointers() {
  pointers_.clear();
  for (std::string& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
  return pointers_.data();
}

}  // namespace veldo::test_support
