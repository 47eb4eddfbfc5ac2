#pragma once
// Runs the built program at a pseudo-terminal, the way a shell with job
// control would: in a session of its own whose controlling terminal is the
// pty, in a process group of its own that is the terminal's foreground. A
// small session process stands in for the shell: it stays the program's
// parent, so that Ctrl+Z really stops the program (a process group with no
// parent in its session is orphaned, and the kernel drops its stop signals),
// and it reports every stop and the end to the test.
//
// The test keeps its own copy of the pty's slave open, so that after the run
// it can read the terminal's mode (tcgetattr) and the keys still queued
// (FIONREAD). No controlling terminal of the test process is needed.
//
// Every wait keeps draining the pty's master (and the output pipe), so the
// program never blocks on a full buffer, and gives up after a generous limit
// that only serves to fail a hang.

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldo::test_support {

struct PtyLaunch {
  termios mode{};                        // the terminal's mode before the run
  std::optional<std::string> stdin_pipe; // standard input from a pipe holding these bytes
  bool stdout_to_pipe = false;           // standard output to a pipe, not the terminal
  std::vector<int> ignored_signals;      // set to SIG_IGN; every other signal is at its default
};

struct PtyRun {
  int master = -1;
  int slave = -1;        // the test's own copy of the terminal
  int events = -1;       // reports of the session process
  int output_pipe = -1;  // the program's standard output when it is a pipe
  pid_t session = -1;
  pid_t program = -1;
  std::string screen;    // everything the terminal received: output and echo
  std::string piped;     // everything written to the output pipe
  bool output_piped = false;
  bool stopped = false;
  bool ended = false;
  int wait_status = 0;   // as waitpid gave it, once ended
};

// Starts the program; false, with a message in `error`, when the pty or the
// processes cannot be set up.
bool start_at_pty(const PtyLaunch& launch, PtyRun& run, std::string& error);

// The bytes typed at the terminal.
bool type_keys(PtyRun& run, std::string_view keys);

// Each of these returns false when the limit ran out first (or the program
// ended before it could be true).
// Waits until the program's output (the pipe, when it goes to one) shows
// `marker` at or after `from`; then `from` is just past it.
bool wait_for_output(PtyRun& run, std::string_view marker, std::size_t& from);
bool wait_for_mode(PtyRun& run, const std::function<bool(const termios&)>& reached);
bool wait_for_stop(PtyRun& run);
bool wait_for_end(PtyRun& run);

// Sends SIGCONT to a stopped program.
void continue_program(PtyRun& run);

// What the program wrote: `piped` when its output went to a pipe, else
// `screen`.
const std::string& program_output(const PtyRun& run);

// The bytes typed at the terminal and not read by anyone yet.
std::string queued_input(PtyRun& run);

// Kills what still runs, reaps both processes, closes every descriptor.
void finish(PtyRun& run);

}  // namespace veldo::test_support
