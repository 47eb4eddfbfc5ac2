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

#include "tests/support/process/descriptor.hpp"

namespace veldo::test_support {

struct PtyLaunch {
  termios mode{};                         // the terminal's mode before the run
  bool size_unset = false;                // its size never set: 0 by 0, as a new pty has
  std::optional<std::string> stdin_pipe;  // standard input from a pipe holding these bytes
  bool stdout_to_pipe = false;            // standard output to a pipe, not the terminal
  bool stdout_reader_gone = false;        // with stdout_to_pipe: its read end closed at the start
  std::string stdout_file;                // else, when set: standard output to this file
  bool stdout_closed = false;             // else: no standard output at all
  bool stdin_read_only = false;           // the terminal at standard input opened for reading only
  std::vector<int> ignored_signals;       // set to SIG_IGN; every other signal is at its default
  bool core_unlimited = false;         // RLIMIT_CORE as high as allowed, as `ulimit -c unlimited`
  std::string working_directory;       // the program's, when set; else the test's own
  std::vector<std::string> arguments;  // the program's, after its own name
  // The program's environment is the test's own with these changes:
  // "NAME=value" sets NAME, "NAME" alone removes it.
  std::vector<std::string> environment;
};

// One run. It owns the pty, the pipes and both processes: its end kills
// what still runs, reaps both processes and closes every descriptor, on
// every way out of a test.
class PtyRun {
 public:
  PtyRun() = default;
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;
  ~PtyRun();

  // Starts the program, once; false, with a message in `error`, when the
  // pty or the processes cannot be set up.
  bool start(const PtyLaunch& launch, std::string& error);

  // The bytes typed at the terminal.
  bool type_keys(std::string_view keys);
  // Sends `sig` to the program.
  bool send_signal(int sig) const;
  // Sends SIGCONT to a stopped program.
  void continue_program();
  // Gives the terminal this many columns, its rows as they were: the kernel
  // sends SIGWINCH to the terminal's foreground, the program.
  bool resize(unsigned short columns);

  // Each wait returns false when the limit ran out first (or the program
  // ended before it could be true).
  // Waits until the program's output shows `marker` at or after `from`;
  // then `from` is just past it.
  bool wait_for_output(std::string_view marker, std::size_t& from);
  bool wait_for_mode(const std::function<bool(const termios&)>& reached);
  bool wait_for_stop();
  bool wait_for_end();

  // The terminal's mode now, through the test's copy of the slave.
  bool terminal_mode(termios& mode) const;
  // What the program wrote: to the pipe when its output went to one that
  // is read, else to the terminal (output, echo and standard error).
  const std::string& output() const { return output_piped_ ? piped_ : screen_; }
  // What the terminal received, the echo included, wherever the output went.
  const std::string& screen() const { return screen_; }
  // The bytes typed at the terminal and not read by anyone yet.
  std::string queued_input();
  // As waitpid gave it, once wait_for_end has returned true.
  int wait_status() const { return wait_status_; }

 private:
  void pump(int timeout_ms);
  void drain();
  template <typename Condition>
  bool pump_until(int poll_ms, Condition done);

  Descriptor master_;
  Descriptor slave_;        // the test's own copy of the terminal
  Descriptor events_;       // reports of the session process
  Descriptor output_pipe_;  // the program's standard output when it is a pipe
  pid_t session_ = -1;
  pid_t program_ = -1;
  std::string screen_;  // everything the terminal received
  std::string piped_;   // everything written to the output pipe
  bool output_piped_ = false;
  bool stopped_ = false;
  bool ended_ = false;
  int wait_status_ = 0;
};

}  // namespace veldo::test_support
