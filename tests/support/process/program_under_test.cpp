#include "tests/support/process/program_under_test.hpp"

#include <cstdio>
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
      // The loader's path has one home, the windows preset's emulator,
      // which scripts/check.sh passes on as WINE_LOADER.
      const char* loader = std::getenv("WINE_LOADER");
      if (loader == nullptr || *loader == '\0') {
        std::fprintf(stderr, "%s is a Windows program: WINE_LOADER must name Wine's loader\n",
                     p.program.c_str());
        std::exit(2);
      }
      p.loader = loader;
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

bool wine_failed_by_itself(const std::string& errors, int exit_status) {
  // Each failure with the status it ends in and the start of every line it
  // writes to standard error; a line of anything else is not Wine's failure.
  struct Failure {
    int exit_status;
    std::string_view line_start;
  };
  static constexpr Failure kFailures[] = {
      // Without a preloader, the address of its shared user data may be
      // taken already, before the program is loaded.
      {1, "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data"},
      // glibc's loader at the exit of Wine's, after the program's output.
      {127, "Inconsistency detected by ld.so: dl-fini.c: 87"},
  };
  for (const Failure& failure : kFailures) {
    if (failure.exit_status != exit_status) continue;
    bool every_line = !errors.empty();
    std::string_view rest = errors;
    while (every_line && !rest.empty()) {
      const std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      // Once Wine is up, its debug lines start with the thread's id in hex.
      const std::size_t id_end = line.find_first_not_of("0123456789abcdef");
      if (id_end > 0 && id_end != std::string_view::npos && line[id_end] == ':') {
        line.remove_prefix(id_end + 1);
      }
      every_line = line.substr(0, failure.line_start.size()) == failure.line_start;
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    if (every_line) return true;
  }
  return false;
}

char* const* ChildEnvironment::pointers() {
  pointers_.clear();
  for (std::string& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
  return pointers_.data();
}

}  // namespace veldo::test_support
