#include "tests/support/process/pty_run.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include "tests/support/process/program_under_test.hpp"

namespace veldo::test_support {
namespace {

// Only to fail a hang; a healthy step takes milliseconds.
constexpr std::chrono::seconds kHangLimit{30};

// How often a wait on the terminal's mode looks again while it drains.
constexpr int kModePollMs = 5;

// What the session process reports, each in one write to a pipe, so that
// every report arrives whole.
struct Event {
  int kind;  // kProgramPid or kWaitStatus
  int value;
};
constexpr int kProgramPid = 1;
constexpr int kWaitStatus = 2;

using Clock = std::chrono::steady_clock;

void write_event(int fd, int kind, int value) {
  const Event event{kind, value};
  while (write(fd, &event, sizeof event) < 0 && errno == EINTR) {
  }
}

// The test's descriptors that the forked processes use: the pty, the
// reports' pipe, and the pipes that stand for standard input and output
// (-1 where the terminal stays).
struct ChildEnds {
  int master;
  int slave;
  int event_write;
  int stdin_read;
  int output_write;
  char* program;                  // for execve, an absolute path
  char* const* arguments;         // for execve: the program, then its arguments
  const char* working_directory;  // nullptr: the test's own
  char* const* environment;
};

[[noreturn]] void run_program_child(const PtyLaunch& launch, const ChildEnds& ends) {
  // The foreground of the terminal, taken by the child itself as well as by
  // the session process, whichever runs first: the program must be in the
  // foreground before it touches the terminal. SIGTTOU is blocked (from the
  // session process) so that this is allowed from the background.
  setpgid(0, 0);
  tcsetpgrp(STDIN_FILENO, getpid());
  if (ends.stdin_read >= 0) dup2(ends.stdin_read, STDIN_FILENO);
  if (ends.output_write >= 0) dup2(ends.output_write, STDOUT_FILENO);
  if (launch.stdin_read_only) {
    const int reading = open("/proc/self/fd/0", O_RDONLY | O_NOCTTY);
    if (reading < 0) _exit(122);
    dup2(reading, STDIN_FILENO);
    close(reading);
  }
  if (launch.stdout_closed) close(STDOUT_FILENO);
  // The program installs its handlers only where the disposition is the
  // default; start it as a shell would, with every default and no mask.
  for (const int sig :
       {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGCHLD, SIGCONT}) {
    std::signal(sig, SIG_DFL);
  }
  for (const int sig : launch.ignored_signals) std::signal(sig, SIG_IGN);
  if (launch.core_unlimited) {
    // Unlimited when the hard limit allows it, else as far as it does.
    rlimit core{RLIM_INFINITY, RLIM_INFINITY};
    if (setrlimit(RLIMIT_CORE, &core) != 0 && getrlimit(RLIMIT_CORE, &core) == 0) {
      core.rlim_cur = core.rlim_max;
      setrlimit(RLIMIT_CORE, &core);
    }
  }
  if (ends.working_directory != nullptr && chdir(ends.working_directory) != 0) _exit(123);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(ends.program, ends.arguments, ends.environment);
  _exit(127);
}

// Every descriptor of the test but these is close-on-exec, so the program
// starts with its three standard ones only.
[[noreturn]] void run_session_child(const PtyLaunch& launch, const ChildEnds& ends) {
  close(ends.master);
  // A new session with the pty as its controlling terminal, on 0, 1 and 2.
  if (login_tty(ends.slave) != 0) _exit(126);
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, nullptr);
  const pid_t program = fork();
  if (program < 0) _exit(125);
  if (program == 0) run_program_child(launch, ends);
  setpgid(program, program);
  tcsetpgrp(STDIN_FILENO, program);
  write_event(ends.event_write, kProgramPid, program);
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(program, &status, WUNTRACED);
    if (got < 0) {
      if (errno == EINTR) continue;
      _exit(124);
    }
    write_event(ends.event_write, kWaitStatus, status);
    if (WIFEXITED(status) || WIFSIGNALED(status)) _exit(0);
  }
}

std::string failed(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

}  // namespace

bool PtyRun::start(const PtyLaunch& launch, std::string& error) {
  if (session_ > 0) {
    error = "a run starts once";
    return false;
  }
  termios mode = launch.mode;
  winsize size{};
  size.ws_row = 40;
  size.ws_col = 100;
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, &mode, launch.size_unset ? nullptr : &size) != 0) {
    error = failed("openpty");
    return false;
  }
  master_.reset(lift_descriptor(master));
  slave_.reset(lift_descriptor(slave));
  Descriptor event_write;
  if (!open_pipe(events_, event_write)) {
    error = failed("pipe");
    return false;
  }

  Descriptor stdin_read;
  if (launch.stdin_pipe) {
    Descriptor input_write;
    if (!open_pipe(stdin_read, input_write)) {
      error = failed("pipe");
      return false;
    }
    // Small enough for the pipe's buffer: written whole, then the end when
    // input_write closes.
    const std::string& bytes = *launch.stdin_pipe;
    if (write(input_write.get(), bytes.data(), bytes.size()) !=
        static_cast<ssize_t>(bytes.size())) {
      error = "could not fill the input pipe";
      return false;
    }
  }
  Descriptor output_write;
  if (launch.stdout_to_pipe) {
    if (!open_pipe(output_pipe_, output_write)) {
      error = failed("pipe");
      return false;
    }
    output_piped_ = !launch.stdout_reader_gone;
    if (launch.stdout_reader_gone) output_pipe_.reset();
  } else if (!launch.stdout_file.empty()) {
    output_write.reset(lift_descriptor(open(launch.stdout_file.c_str(), O_WRONLY | O_CLOEXEC)));
    if (!output_write.is_open()) {
      error = failed("open") + " " + launch.stdout_file;
      return false;
    }
  }

  ChildEnvironment environment(launch.environment);
  // Absolute, so that a working directory of the run's own still finds it.
  std::string program = program_under_test().program;
  if (program.front() != '/') {
    char here[4096];
    if (getcwd(here, sizeof here) != nullptr) program = std::string(here) + "/" + program;
  }
  std::vector<std::string> argument_texts = {program};
  argument_texts.insert(argument_texts.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> arguments;
  arguments.reserve(argument_texts.size() + 1);
  for (std::string& text : argument_texts) arguments.push_back(text.data());
  arguments.push_back(nullptr);
  const ChildEnds ends{
      master_.get(),
      slave_.get(),
      event_write.get(),
      stdin_read.get(),
      output_write.get(),
      program.data(),
      arguments.data(),
      launch.working_directory.empty() ? nullptr : launch.working_directory.c_str(),
      environment.pointers()};
  session_ = fork();
  if (session_ < 0) {
    error = failed("fork");
    return false;
  }
  if (session_ == 0) run_session_child(launch, ends);
  // The children hold their own copies of the write ends now: once this
  // function's copies close, the program's end closes them for good.
  event_write.reset();
  stdin_read.reset();
  output_write.reset();
  if (!pump_until(100, [&] { return program_ > 0 || !events_.is_open(); }) || program_ <= 0) {
    error = "the session process did not start the program";
    return false;
  }
  return true;
}

PtyRun::~PtyRun() {
  if (program_ > 0 && !ended_) {
    kill(program_, SIGKILL);
    pump_until(100, [&] { return ended_ || !events_.is_open(); });
  } else if (program_ <= 0 && session_ > 0) {
    // A session process that never named its program would wait for it
    // for ever; a program it did start ends when the pty closes.
    kill(session_, SIGKILL);
  }
  if (session_ > 0) {
    int status = 0;
    while (waitpid(session_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

// Reads whatever is there, without blocking beyond `timeout_ms`, into the
// screen, the output pipe's text and the list of events.
void PtyRun::pump(int timeout_ms) {
  pollfd fds[3] = {
      {master_.get(), POLLIN, 0}, {events_.get(), POLLIN, 0}, {output_pipe_.get(), POLLIN, 0}};
  if (poll(fds, 3, timeout_ms) <= 0) return;
  char buffer[4096];
  if (fds[0].revents != 0) {
    const ssize_t got = read(master_.get(), buffer, sizeof buffer);
    if (got > 0) screen_.append(buffer, static_cast<std::size_t>(got));
    // EIO: every slave descriptor is closed. The test holds one, so this
    // does not happen while the run lasts; nothing more will come.
  }
  if (fds[1].revents != 0) {
    Event event{};
    const ssize_t got = read(events_.get(), &event, sizeof event);
    if (got == static_cast<ssize_t>(sizeof event)) {
      if (event.kind == kProgramPid) program_ = event.value;
      if (event.kind == kWaitStatus) {
        stopped_ = WIFSTOPPED(event.value);
        if (WIFEXITED(event.value) || WIFSIGNALED(event.value)) {
          ended_ = true;
          wait_status_ = event.value;
        }
      }
    } else if (got == 0) {
      events_.reset();  // the session process is gone; poll skips -1
    }
  }
  if (fds[2].revents != 0) {
    const ssize_t got = read(output_pipe_.get(), buffer, sizeof buffer);
    if (got > 0) {
      piped_.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      output_pipe_.reset();
    }
  }
}

// Reads until nothing more is there: after the end, what the program wrote
// is all in the buffers already.
void PtyRun::drain() {
  for (;;) {
    const std::size_t before = screen_.size() + piped_.size();
    pump(0);
    if (screen_.size() + piped_.size() == before) return;
  }
}

template <typename Condition>
bool PtyRun::pump_until(int poll_ms, Condition done) {
  const auto deadline = Clock::now() + kHangLimit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    pump(poll_ms);
  }
  return true;
}

bool PtyRun::type_keys(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t put = write(master_.get(), keys.data(), keys.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    keys.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

bool PtyRun::send_signal(int sig) const { return program_ > 0 && kill(program_, sig) == 0; }

bool PtyRun::resize(unsigned short columns) {
  winsize size{};
  if (ioctl(master_.get(), TIOCGWINSZ, &size) != 0) return false;
  size.ws_col = columns;
  return ioctl(master_.get(), TIOCSWINSZ, &size) == 0;
}

void PtyRun::continue_program() {
  stopped_ = false;
  kill(program_, SIGCONT);
}

bool PtyRun::wait_for_output(std::string_view marker, std::size_t& from) {
  std::size_t found = std::string::npos;
  const bool seen = pump_until(100, [&] {
    found = output().find(marker, from);
    return found != std::string::npos || ended_;
  });
  if (found == std::string::npos) {
    drain();  // it may have been written just before the end
    found = output().find(marker, from);
  }
  if (!seen || found == std::string::npos) return false;
  from = found + marker.size();
  return true;
}

bool PtyRun::wait_for_mode(const std::function<bool(const termios&)>& reached) {
  bool now = false;
  pump_until(kModePollMs, [&] {
    termios mode{};
    now = terminal_mode(mode) && reached(mode);
    return now || ended_;
  });
  return now;
}

bool PtyRun::wait_for_stop() {
  return pump_until(100, [&] { return stopped_ || ended_; }) && stopped_;
}

bool PtyRun::wait_for_end() {
  const bool ended = pump_until(100, [&] { return ended_; });
  drain();
  return ended;
}

bool PtyRun::terminal_mode(termios& mode) const { return tcgetattr(slave_.get(), &mode) == 0; }

std::string PtyRun::queued_input() {
  int count = 0;
  if (ioctl(slave_.get(), FIONREAD, &count) != 0 || count <= 0) return {};
  std::string bytes(static_cast<std::size_t>(count), '\0');
  // FIONREAD counted these bytes as readable, so the read returns at once.
  const ssize_t got = read(slave_.get(), bytes.data(), bytes.size());
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

}  // namespace veldo::test_support
