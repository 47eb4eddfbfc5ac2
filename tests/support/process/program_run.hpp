#pragma once
// Runs the built program as a child process with its standard streams on
// pipes, files or nothing at all, so that tests see the exact bytes it
// writes, its exit status and what it cost in memory, whatever its streams
// do to it.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace veldo::test_support {

enum class StdinKind {
  kPipe,       // the given bytes, then the writer closes: the end of input
  kFile,       // a regular file holding the given bytes
  kDevNull,    // /dev/null
  kClosed,     // no descriptor 0 at all
  kDirectory,  // a directory, which refuses to be read
  kWriteOnly,  // /dev/null opened for writing only
};

enum class StdoutKind {
  kPipe,              // a pipe that the test reads to its end
  kPipeWithNoReader,  // a pipe whose read end is closed before the program starts
  kDevFull,           // /dev/full: every write fails with ENOSPC
  kClosed,            // no descriptor 1 at all
  kReadOnly,          // /dev/null opened for reading only
};

struct ProgramRun {
  // The program's arguments, after its own name.
  std::vector<std::string> arguments;
  // The program's LC_ALL. Wine reads the arguments of a POSIX parent in
  // that locale's character set.
  std::string locale = "C";
  // For kPipe and kFile: `input`, then `repeated` written `repeat_count`
  // times. A pipe gets the repetitions streamed chunk by chunk as the program
  // reads them, so a gigabyte of input costs the test no memory.
  std::string input;
  std::string repeated;
  std::uint64_t repeat_count = 0;
  StdinKind stdin_kind = StdinKind::kPipe;
  StdoutKind stdout_kind = StdoutKind::kPipe;

  // For a stdin pipe: nothing is sent, not even the end of input, before
  // the output holds this text, so the program is surely waiting in its
  // read when the bytes come.
  std::string send_input_after;
  // For a stdin pipe: sent first, at once, whatever send_input_after holds
  // back: the line that brings the program to the text that the held bytes
  // wait for.
  std::string input_ahead;
  // For a stdout pipe: the test closes its read end as soon as the output
  // holds this text, and every later write of the program meets a pipe
  // without a reader.
  std::string close_output_after;

  // Descriptors whose file description is left non-blocking, as a parent
  // sharing them may leave them.
  bool nonblocking_stdin = false;
  bool nonblocking_stdout = false;
  // For a stdout pipe: its capacity in bytes (0 keeps the system's), so that
  // a small one fills up many times during a report.
  int stdout_pipe_bytes = 0;

  // Only to fail a hang: a run that takes longer is killed and reported.
  std::chrono::milliseconds hang_limit{30000};
};

struct ProgramResult {
  std::string output;        // everything written to a stdout pipe
  std::string errors;        // everything written to standard error
  int exit_status = -1;      // valid when the program exited
  int signal = 0;            // the signal that ended it, 0 if it exited
  bool hung = false;         // killed after hang_limit
  long peak_memory_kib = 0;  // the child's peak resident set (ru_maxrss)
};

ProgramResult run_program_with(const ProgramRun& run);

// The bytes fed on a pipe, with the end of input after them.
inline ProgramResult run_program_on(std::string input) {
  ProgramRun run;
  run.input = std::move(input);
  return run_program_with(run);
}

}  // namespace veldo::test_support
