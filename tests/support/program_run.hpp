#pragma once
// Runs the built program as a child process with its standard streams on
// pipes, so that tests see the exact bytes it writes and its exit status.

#include <chrono>
#include <string>

namespace veldo::testing {

enum class StdinKind {
  kPipe,     // the given bytes, then the end of input
  kDevNull,  // /dev/null
  kClosed,   // no descriptor 0 at all
};

struct ProgramRun {
  std::string input;                 // fed through the pipe for kPipe
  StdinKind stdin_kind = StdinKind::kPipe;
  // Only to fail a hang: a run that takes longer is killed and reported.
  std::chrono::milliseconds hang_limit{30000};
};

struct ProgramResult {
  std::string output;     // everything written to standard output
  int exit_status = -1;   // valid when the program exited
  int signal = 0;         // the signal that ended it, 0 if it exited
  bool hung = false;      // killed after hang_limit
};

ProgramResult run_program_with(const ProgramRun& run);

// The bytes fed on a pipe, with the end of input after them.
inline ProgramResult run_program_on(std::string input) {
  return run_program_with(ProgramRun{std::move(input)});
}

}  // namespace veldo::testing
