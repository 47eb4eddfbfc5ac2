#include "console/output_device.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/output.hpp"
#include "console/posix/terminal_mode.hpp"
#include "console/posix/write_fully.hpp"

namespace veldo {
namespace {

// A pipe as large as the kernel lets anyone make it without privileges
// (the default of /proc/sys/fs/pipe-max-size): the program runs that far
// ahead of a reader such as cat before it must wait for it.
constexpr int kPipeSize = 1024 * 1024;

// Standard output, when it is a pipe smaller than kPipeSize, is enlarged
// once, before the first write; a pipe already larger is left as it is.
// Refusal (an older kernel, a per-user limit reached) changes nothing but
// the speed.
bool enlarge_pipe() {
  struct stat status {};
  if (::fstat(STDOUT_FILENO, &status) != 0 || !S_ISFIFO(status.st_mode)) return false;
  const int size = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
  return size >= 0 && size < kPipeSize && ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kPipeSize) >= 0;
}

// The reader has gone (head, a closed pager): the run ends as cat and seq
// end there, by SIGPIPE, which a shell reports as 141 and prints nothing
// about. The program ignores SIGPIPE from its start only so that the write
// fails with EPIPE instead, and the terminal gets its mode back first.
void end_by_sigpipe() {
  std::signal(SIGPIPE, SIG_DFL);
  // A parent may have left SIGPIPE blocked; raised and then unblocked, it
  // takes its default action at the unblocking at the latest.
  raise(SIGPIPE);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

[[noreturn]] void end_with_lost_output(int error) {
  // The user's terminal mode before anything else: nothing below returns.
  static_cast<void>(set_terminal_phase(TerminalPhase::saved));
  if (error == EPIPE) end_by_sigpipe();
  // Still here after EPIPE only if SIGPIPE could not end the process; the
  // line below then says why the run stopped.
  std::string line = "veldo: scrittura sullo standard output non riuscita: ";
  line += std::strerror(error);
  write_error_line(line);
  // No destructor or atexit handler runs: none of them may write again.
  std::_Exit(kOutputLostStatus);
}

}  // namespace

void write_error_line(std::string_view line) {
  std::string text(line);
  text += '\n';
  // Standard error failing as well leaves only the exit status to tell.
  static_cast<void>(write_fully(STDERR_FILENO, text));
}

void write_to_standard_output(std::string_view text) {
  static const bool enlarged = enlarge_pipe();
  static_cast<void>(enlarged);
  const int error = write_fully(STDOUT_FILENO, text);
  if (error != 0) end_with_lost_output(error);
}

}  // namespace veldo
