#include "tests/support/program_run.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veldo::test_support {
namespace {

void add_status_flags(int fd, int flags) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | flags); }

// The child's standard descriptors, opened by the parent where it can be.
struct ChildStreams {
  int stdin_fd = -1;   // -1: descriptor 0 closed in the child
  int stdout_fd = -1;  // -1: descriptor 1 closed in the child
  int stderr_fd = -1;
};

// In the child, after fork: only async-signal-safe calls until exec.
// Descriptors are first moved above 2 so that no dup2 overwrites another.
[[noreturn]] void exec_program(ChildStreams streams) {
  const int targets[3] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  int sources[3] = {streams.stdin_fd, streams.stdout_fd, streams.stderr_fd};
  for (int& fd : sources) {
    if (fd >= 0 && fd <= 2) fd = ::fcntl(fd, F_DUPFD, 3);
  }
  for (int i = 0; i < 3; ++i) {
    if (sources[i] >= 0) {
      ::dup2(sources[i], targets[i]);
    } else {
      ::close(targets[i]);
    }
  }
  for (int fd = 3; fd < 1024; ++fd) ::close(fd);
  ::signal(SIGPIPE, SIG_DFL);
  ::execl(VELDO_PROGRAM_PATH, VELDO_PROGRAM_PATH, static_cast<char*>(nullptr));
  ::_exit(127);
}

// The bytes still to send: the input, then the repetitions one by one.
class InputSource {
 public:
  explicit InputSource(const ProgramRun& run)
      : current_(run.input), repeated_(run.repeated), repeats_left_(run.repeat_count) {
    if (repeated_.empty()) repeats_left_ = 0;
  }
  bool done() const { return current_.empty() && repeats_left_ == 0; }
  std::string_view next() {
    if (current_.empty() && repeats_left_ > 0) {
      current_ = repeated_;
      --repeats_left_;
    }
    return current_;
  }
  void sent(std::size_t count) { current_.remove_prefix(count); }

 private:
  std::string_view current_;
  std::string_view repeated_;
  std::uint64_t repeats_left_;
};

// A regular file with the input in it, already unlinked.
int input_file(const ProgramRun& run) {
  char path[] = "/tmp/veldo_stdin_XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return -1;
  ::unlink(path);
  InputSource source(run);
  while (!source.done()) {
    const std::string_view part = source.next();
    const ssize_t written = ::write(fd, part.data(), part.size());
    if (written <= 0) break;
    source.sent(static_cast<std::size_t>(written));
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Waits for the child to end, but not past `deadline`: then it is killed.
// A pidfd lets poll wait for the exit with a limit, without a sleep loop.
bool wait_for_exit(pid_t child, std::chrono::steady_clock::time_point deadline, int& status,
                   rusage& usage) {
  bool hung = false;
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  if (pidfd >= 0) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        hung = true;
        ::kill(child, SIGKILL);
        break;
      }
      pollfd fd{pidfd, POLLIN, 0};
      const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
      if (ready > 0) break;
      if (ready < 0 && errno != EINTR) break;
    }
    ::close(pidfd);
  }
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  return hung;
}

}  // namespace

ProgramResult run_program_with(const ProgramRun& run) {
  // A child that exits before it has read all its input must not kill the
  // test with SIGPIPE; the write then fails with EPIPE instead.
  ::signal(SIGPIPE, SIG_IGN);
  ProgramResult result;
  ChildStreams child_streams;
  int to_child = -1;
  int from_child = -1;
  int errors_from_child = -1;

  switch (run.stdin_kind) {
    case StdinKind::kPipe: {
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0) return result;
      child_streams.stdin_fd = fds[0];
      to_child = fds[1];
      break;
    }
    case StdinKind::kFile:
      child_streams.stdin_fd = input_file(run);
      break;
    case StdinKind::kDevNull:
      child_streams.stdin_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      break;
    case StdinKind::kClosed:
      break;
    case StdinKind::kDirectory:
      child_streams.stdin_fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      break;
    case StdinKind::kWriteOnly:
      child_streams.stdin_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      break;
  }
  switch (run.stdout_kind) {
    case StdoutKind::kPipe:
    case StdoutKind::kPipeWithNoReader: {
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0) return result;
      if (run.stdout_pipe_bytes > 0) ::fcntl(fds[1], F_SETPIPE_SZ, run.stdout_pipe_bytes);
      child_streams.stdout_fd = fds[1];
      from_child = fds[0];
      if (run.stdout_kind == StdoutKind::kPipeWithNoReader) close_fd(from_child);
      break;
    }
    case StdoutKind::kDevFull:
      child_streams.stdout_fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      break;
    case StdoutKind::kClosed:
      break;
    case StdoutKind::kReadOnly:
      child_streams.stdout_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      break;
  }
  {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return result;
    child_streams.stderr_fd = fds[1];
    errors_from_child = fds[0];
  }
  if (run.nonblocking_stdin && child_streams.stdin_fd >= 0) {
    add_status_flags(child_streams.stdin_fd, O_NONBLOCK);
  }
  if (run.nonblocking_stdout && child_streams.stdout_fd >= 0) {
    add_status_flags(child_streams.stdout_fd, O_NONBLOCK);
  }

  const pid_t child = ::fork();
  if (child == 0) exec_program(child_streams);
  close_fd(child_streams.stdin_fd);
  close_fd(child_streams.stdout_fd);
  close_fd(child_streams.stderr_fd);
  if (child < 0) return result;

  InputSource source(run);
  if (to_child >= 0 && source.done()) close_fd(to_child);
  if (to_child >= 0) add_status_flags(to_child, O_NONBLOCK);
  bool input_held = !run.send_input_after.empty();

  // Input and output move together: a child that writes more than a pipe
  // holds before it reads the rest of its input must not deadlock us.
  const auto deadline = std::chrono::steady_clock::now() + run.hang_limit;
  while (from_child >= 0 || errors_from_child >= 0 || to_child >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(child, SIGKILL);
      break;
    }
    // Held input waits for an output that can no longer come: give it up.
    if (input_held && from_child < 0) close_fd(to_child);

    std::vector<pollfd> fds;
    if (from_child >= 0) fds.push_back({from_child, POLLIN, 0});
    if (errors_from_child >= 0) fds.push_back({errors_from_child, POLLIN, 0});
    if (to_child >= 0 && !input_held) fds.push_back({to_child, POLLOUT, 0});
    if (fds.empty()) break;
    if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (const pollfd& ready : fds) {
      if (ready.revents == 0) continue;
      if (ready.fd == to_child) {
        const std::string_view part = source.next();
        const ssize_t sent = ::write(to_child, part.data(), part.size());
        if (sent > 0) source.sent(static_cast<std::size_t>(sent));
        if ((sent < 0 && errno != EAGAIN && errno != EINTR) || source.done()) close_fd(to_child);
        continue;
      }
      char chunk[65536];
      const ssize_t got = ::read(ready.fd, chunk, sizeof chunk);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (ready.fd == errors_from_child) {
        if (got > 0) {
          result.errors.append(chunk, static_cast<std::size_t>(got));
        } else {
          close_fd(errors_from_child);
        }
        continue;
      }
      if (got > 0) {
        result.output.append(chunk, static_cast<std::size_t>(got));
      } else {
        close_fd(from_child);
      }
      if (input_held && result.output.find(run.send_input_after) != std::string::npos) {
        input_held = false;
      }
      if (from_child >= 0 && !run.close_output_after.empty() &&
          result.output.find(run.close_output_after) != std::string::npos) {
        close_fd(from_child);
      }
    }
  }
  close_fd(to_child);
  close_fd(from_child);
  close_fd(errors_from_child);

  int status = 0;
  rusage usage{};
  result.hung = wait_for_exit(child, deadline, status, usage);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.peak_memory_kib = usage.ru_maxrss;
  return result;
}

}  // namespace veldo::test_support
