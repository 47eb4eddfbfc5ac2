#include "tests/support/program_run.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veldo::testing {
namespace {

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// In the child, after fork: only async-signal-safe calls until exec.
[[noreturn]] void exec_program(const ProgramRun& run, int stdin_read, int stdout_write) {
  switch (run.stdin_kind) {
    case StdinKind::kPipe:
      ::dup2(stdin_read, STDIN_FILENO);
      break;
    case StdinKind::kDevNull: {
      const int null_fd = ::open("/dev/null", O_RDONLY);
      ::dup2(null_fd, STDIN_FILENO);
      break;
    }
    case StdinKind::kClosed:
      ::close(STDIN_FILENO);
      break;
  }
  ::dup2(stdout_write, STDOUT_FILENO);
  const int keep_max = 2;
  for (int fd = keep_max + 1; fd < 1024; ++fd) ::close(fd);
  ::signal(SIGPIPE, SIG_DFL);
  ::execl(VELDO_PROGRAM_PATH, VELDO_PROGRAM_PATH, static_cast<char*>(nullptr));
  ::_exit(127);
}

}  // namespace

ProgramResult run_program_with(const ProgramRun& run) {
  // A child that exits before it has read all its input must not kill the
  // test with SIGPIPE; the write then fails with EPIPE instead.
  ::signal(SIGPIPE, SIG_IGN);
  int in_pipe[2];
  int out_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0) return {};

  const pid_t child = ::fork();
  if (child == 0) exec_program(run, in_pipe[0], out_pipe[1]);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);

  int to_child = in_pipe[1];
  const int from_child = out_pipe[0];
  if (run.stdin_kind != StdinKind::kPipe || run.input.empty()) {
    ::close(to_child);
    to_child = -1;
  } else {
    set_nonblocking(to_child);
  }

  // Input and output move together: a child that writes more than a pipe
  // holds before it reads the rest of its input must not deadlock us.
  ProgramResult result;
  std::string_view unsent = run.input;
  const auto deadline = std::chrono::steady_clock::now() + run.hang_limit;
  bool output_open = true;
  while (output_open) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.hung = true;
      ::kill(child, SIGKILL);
      break;
    }
    pollfd fds[2] = {{from_child, POLLIN, 0}, {to_child, POLLOUT, 0}};
    const int count = to_child >= 0 ? 2 : 1;
    if (::poll(fds, count, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) {
      char chunk[65536];
      const ssize_t got = ::read(from_child, chunk, sizeof chunk);
      if (got > 0) {
        result.output.append(chunk, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        output_open = false;
      }
    }
    if (to_child >= 0 && fds[1].revents != 0) {
      const ssize_t sent = ::write(to_child, unsent.data(), unsent.size());
      if (sent > 0) unsent.remove_prefix(static_cast<std::size_t>(sent));
      if ((sent < 0 && errno != EAGAIN && errno != EINTR) || unsent.empty()) {
        ::close(to_child);
        to_child = -1;
      }
    }
  }
  if (to_child >= 0) ::close(to_child);
  ::close(from_child);

  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace veldo::testing
