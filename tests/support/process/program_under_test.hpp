#pragma once
// Which program the end-to-end tests start, and with what environment.
//
// VELDO_PROGRAM names it: the build's own (ctest sets it), an installed
// copy, or a Windows build (a name ending in ".exe"), which runs under
// Wine's loader. Without it, the program of the build these tests came
// from. The same test executable serves all three, so that nothing is
// compiled twice to point it elsewhere.

#include <string>
#include <vector>

namespace veldo::test_support {

struct ProgramUnderTest {
  std::string program;
  std::string loader;      // empty: the program runs by itself
  std::string launcher;    // a Windows build's: starts it without some standard handles
  bool text_mode = false;  // a Windows build writes each LF as CR LF
};

// Read once, at the first call.
const ProgramUnderTest& program_under_test();

// Whether a run under Wine ended in one of Wine's own rare failures, which
// come before the program starts or after it has ended: the exit status
// that failure gives, and nothing on standard error but its message. A run
// that ends so is started once more.
bool wine_failed_by_itself(const std::string& errors, int exit_status);

// The test's own environment with `changes` applied, one entry each:
// "NAME=value" sets NAME, a bare "NAME" removes it. As execve takes it, once
// pointers() is called.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(const std::vector<std::string>& changes);
  char* const* pointers();

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

}  // namespace veldo::test_support
