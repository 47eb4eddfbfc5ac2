#include "tests/support/process/program_run.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/process/descriptor.hpp"
#include "tests/support/process/program_under_test.hpp"

namespace veldo::test_support {
namespace {

using Clock = std::chrono::steady_clock;

void add_status_flags(int fd, int flags) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | flags); }

// The bytes that a program in text mode meant: every LF it writes must come
// as CR LF, and that CR is taken away. A LF without its CR fails the test
// that ran the program. Since text mode only ever adds a CR before a LF, the
// text given back is exactly the one the program wrote.
std::string from_text_mode(const std::string& output) {
  std::string text;
  text.reserve(output.size());
  std::size_t bare_lfs = 0;
  for (const char c : output) {
    if (c == '\n') {
      if (!text.empty() && text.back() == '\r') {
        text.pop_back();
      } else {
        ++bare_lfs;
      }
    }
    text += c;
  }
  EXPECT_EQ(0U, bare_lfs) << "LF bytes written without a CR before them";
  return text;
}

// A text as a program in text mode writes it.
std::string as_written(const std::string& text, bool text_mode) {
  if (!text_mode) return text;
  std::string written;
  for (const char c : text) {
    if (c == '\n') written += '\r';
    written += c;
  }
  return written;
}

// The bytes still to send: the input ahead, the input, then the
// repetitions one by one.
class InputSource {
 public:
  explicit InputSource(const ProgramRun& run)
      : ahead_(run.input_ahead),
        current_(run.input),
        repeated_(run.repeated),
        repeats_left_(run.repeat_count) {
    if (repeated_.empty()) repeats_left_ = 0;
  }
  bool done() const { return ahead_.empty() && current_.empty() && repeats_left_ == 0; }
  // Still sending the input ahead, which no marker holds back.
  bool ahead() const { return !ahead_.empty(); }
  std::string_view next() {
    if (!ahead_.empty()) return ahead_;
    if (current_.empty() && repeats_left_ > 0) {
      current_ = repeated_;
      --repeats_left_;
    }
    return current_;
  }
  void sent(std::size_t count) {
    if (!ahead_.empty()) {
      ahead_.remove_prefix(count);
    } else {
      current_.remove_prefix(count);
    }
  }

 private:
  std::string_view ahead_;
  std::string_view current_;
  std::string_view repeated_;
  std::uint64_t repeats_left_;
};

// The child's three standard streams and the test's ends of those that are
// pipes. A child descriptor that is not open is one the child runs without.
struct Streams {
  Descriptor child_stdin;
  Descriptor child_stdout;
  Descriptor child_stderr;
  Descriptor to_child;
  Descriptor from_child;
  Descriptor errors_from_child;
};

Descriptor open_lifted(const char* path, int flags) {
  return Descriptor(lift_descriptor(::open(path, flags | O_CLOEXEC)));
}

// A regular file with the input in it, already unlinked.
Descriptor input_file(const ProgramRun& run) {
  char path[] = "/tmp/veldo_stdin_XXXXXX";
  Descriptor file(lift_descriptor(::mkstemp(path)));
  if (!file.is_open()) return file;
  ::unlink(path);
  InputSource source(run);
  while (!source.done()) {
    const std::string_view part = source.next();
    const ssize_t written = ::write(file.get(), part.data(), part.size());
    if (written <= 0) break;
    source.sent(static_cast<std::size_t>(written));
  }
  ::lseek(file.get(), 0, SEEK_SET);
  return file;
}

// The first step: every stream as the run asks for it; false when one that
// should be open could not be.
bool open_streams(const ProgramRun& run, Streams& streams) {
  switch (run.stdin_kind) {
    case StdinKind::kPipe:
      if (!open_pipe(streams.child_stdin, streams.to_child)) return false;
      break;
    case StdinKind::kFile: streams.child_stdin = input_file(run); break;
    case StdinKind::kDevNull: streams.child_stdin = open_lifted("/dev/null", O_RDONLY); break;
    case StdinKind::kClosed: break;
    case StdinKind::kDirectory:
      streams.child_stdin = open_lifted("/", O_RDONLY | O_DIRECTORY);
      break;
    case StdinKind::kWriteOnly: streams.child_stdin = open_lifted("/dev/null", O_WRONLY); break;
  }
  if (run.stdin_kind != StdinKind::kClosed && !streams.child_stdin.is_open()) return false;
  switch (run.stdout_kind) {
    case StdoutKind::kPipe:
    case StdoutKind::kPipeWithNoReader:
      if (!open_pipe(streams.from_child, streams.child_stdout)) return false;
      if (run.stdout_pipe_bytes > 0) {
        ::fcntl(streams.child_stdout.get(), F_SETPIPE_SZ, run.stdout_pipe_bytes);
      }
      if (run.stdout_kind == StdoutKind::kPipeWithNoReader) streams.from_child.reset();
      break;
    case StdoutKind::kDevFull: streams.child_stdout = open_lifted("/dev/full", O_WRONLY); break;
    case StdoutKind::kClosed: break;
    case StdoutKind::kReadOnly: streams.child_stdout = open_lifted("/dev/null", O_RDONLY); break;
  }
  if (run.stdout_kind != StdoutKind::kClosed && !streams.child_stdout.is_open()) return false;
  if (!open_pipe(streams.errors_from_child, streams.child_stderr)) return false;
  if (run.nonblocking_stdin && streams.child_stdin.is_open()) {
    add_status_flags(streams.child_stdin.get(), O_NONBLOCK);
  }
  if (run.nonblocking_stdout && streams.child_stdout.is_open()) {
    add_status_flags(streams.child_stdout.get(), O_NONBLOCK);
  }
  return true;
}

// The command line of one run. Under Wine a stream to be closed is
// /dev/null for the loader, and the launcher withholds it from the program.
std::vector<std::string> command_line(const ProgramRun& run, const ProgramUnderTest& command,
                                      Streams& streams) {
  std::vector<std::string> line;
  if (command.loader.empty()) {
    line = {command.program};
    line.insert(line.end(), run.arguments.begin(), run.arguments.end());
    return line;
  }
  std::string missing;
  if (!streams.child_stdin.is_open()) {
    missing += 'i';
    streams.child_stdin = open_lifted("/dev/null", O_RDONLY);
  }
  if (!streams.child_stdout.is_open()) {
    missing += 'o';
    streams.child_stdout = open_lifted("/dev/null", O_WRONLY);
  }
  if (missing.empty()) {
    line = {command.loader, command.program};
    line.insert(line.end(), run.arguments.begin(), run.arguments.end());
    return line;
  }
  // The launcher passes on no argument.
  EXPECT_TRUE(run.arguments.empty()) << "arguments for a program started without a handle";
  return {command.loader, command.launcher, missing, command.program};
}

// In the child, after fork: only async-signal-safe calls until exec. Every
// descriptor of the test is 3 or above, so no dup2 overwrites another.
[[noreturn]] void exec_program(const Streams& streams, char* const* arguments,
                               char* const* environment) {
  const int targets[3] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const int sources[3] = {streams.child_stdin.get(), streams.child_stdout.get(),
                          streams.child_stderr.get()};
  for (int i = 0; i < 3; ++i) {
    if (sources[i] >= 0) {
      ::dup2(sources[i], targets[i]);
    } else {
      ::close(targets[i]);
    }
  }
  for (int fd = 3; fd < 1024; ++fd) ::close(fd);
  ::signal(SIGPIPE, SIG_DFL);
  ::execve(arguments[0], arguments, environment);
  ::_exit(127);
}

// The second step: input and output move together, so that a child that
// writes more than a pipe holds before it reads the rest of its input does
// not deadlock the test. Ends when every pipe of the test is closed, or at
// the deadline.
void pump(const ProgramRun& run, bool text_mode, Streams& streams, Clock::time_point deadline,
          ProgramResult& result) {
  InputSource source(run);
  Descriptor& to_child = streams.to_child;
  Descriptor& from_child = streams.from_child;
  Descriptor& errors_from_child = streams.errors_from_child;
  bool input_held = !run.send_input_after.empty();
  // The end of input is held back as well: it too is something the
  // program would meet before the marker.
  if (to_child.is_open() && source.done() && !input_held) to_child.reset();
  if (to_child.is_open()) add_status_flags(to_child.get(), O_NONBLOCK);
  // The markers, as they arrive from a program that writes in text mode.
  const std::string send_input_after = as_written(run.send_input_after, text_mode);
  const std::string close_output_after = as_written(run.close_output_after, text_mode);

  while (from_child.is_open() || errors_from_child.is_open() || to_child.is_open()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    // Held input waits for an output that can no longer come: give it up.
    if (input_held && !from_child.is_open()) to_child.reset();

    std::vector<pollfd> fds;
    if (from_child.is_open()) fds.push_back({from_child.get(), POLLIN, 0});
    if (errors_from_child.is_open()) fds.push_back({errors_from_child.get(), POLLIN, 0});
    if (to_child.is_open() && (!input_held || source.ahead())) {
      fds.push_back({to_child.get(), POLLOUT, 0});
    }
    if (fds.empty()) return;
    if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (const pollfd& ready : fds) {
      if (ready.revents == 0) continue;
      if (ready.fd == to_child.get()) {
        const std::string_view part = source.next();
        const ssize_t sent = ::write(to_child.get(), part.data(), part.size());
        if (sent > 0) source.sent(static_cast<std::size_t>(sent));
        if ((sent < 0 && errno != EAGAIN && errno != EINTR) || (source.done() && !input_held)) {
          to_child.reset();
        }
        continue;
      }
      char chunk[65536];
      const ssize_t got = ::read(ready.fd, chunk, sizeof chunk);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (ready.fd == errors_from_child.get()) {
        if (got > 0) {
          result.errors.append(chunk, static_cast<std::size_t>(got));
        } else {
          errors_from_child.reset();
        }
        continue;
      }
      if (got > 0) {
        result.output.append(chunk, static_cast<std::size_t>(got));
      } else {
        from_child.reset();
      }
      if (input_held && result.output.find(send_input_after) != std::string::npos) {
        input_held = false;
      }
      if (from_child.is_open() && !close_output_after.empty() &&
          result.output.find(close_output_after) != std::string::npos) {
        from_child.reset();
      }
    }
  }
}

// The last step: waits for the child to end, but not past `deadline`, when
// it is killed and the run counts as hung. A pidfd lets poll wait for the
// exit with a limit, without a sleep loop.
void reap(pid_t child, Clock::time_point deadline, ProgramResult& result) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  if (pidfd >= 0) {
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        result.hung = true;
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
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.peak_memory_kib = usage.ru_maxrss;
}

ProgramResult run_once(const ProgramRun& run, const ProgramUnderTest& command) {
  ProgramResult result;
  Streams streams;
  if (!open_streams(run, streams)) return result;
  std::vector<std::string> arguments = command_line(run, command, streams);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // The expected bytes are those of a UTF-8 or C locale (the logo's block),
  // whatever locale the test itself runs in.
  ChildEnvironment environment({"LC_ALL=" + run.locale});

  const pid_t child = ::fork();
  if (child == 0) exec_program(streams, argv.data(), environment.pointers());
  // The child's ends are the child's alone now: a pipe ends when it closes.
  streams.child_stdin.reset();
  streams.child_stdout.reset();
  streams.child_stderr.reset();
  if (child < 0) return result;

  const auto deadline = Clock::now() + run.hang_limit;
  pump(run, command.text_mode, streams, deadline, result);
  // What the test still holds closes here: a child blocked on a pipe of the
  // test sees its other end go and moves on.
  streams = Streams{};
  reap(child, deadline, result);
  return result;
}

}  // namespace

ProgramResult run_program_with(const ProgramRun& run) {
  // A child that exits before it has read all its input must not kill the
  // test with SIGPIPE; the write then fails with EPIPE instead.
  ::signal(SIGPIPE, SIG_IGN);
  const ProgramUnderTest& command = program_under_test();
  ProgramResult result = run_once(run, command);
  if (!command.loader.empty() && wine_failed_by_itself(result.errors, result.exit_status)) {
    std::string errors = result.errors;
    if (!errors.empty() && errors.back() == '\n') errors.pop_back();
    std::fprintf(stderr,
                 "Wine failed by itself (exit status %d, standard error: %s); started again\n",
                 result.exit_status, errors.c_str());
    result = run_once(run, command);
  }
  if (command.text_mode) result.output = from_text_mode(result.output);
  return result;
}

}  // namespace veldo::test_support
