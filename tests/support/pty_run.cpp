#include "tests/support/pty_run.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#ifndef VELDO_PROGRAM_PATH
#error "VELDO_PROGRAM_PATH must name the built program"
#endif

namespace veldo::test_support {
namespace {

// Only to fail a hang; a healthy step takes milliseconds.
constexpr std::chrono::seconds kHangLimit{30};

// How often a wait on the terminal's mode looks again while it drains.
constexpr int kModePollMs = 5;

// What the session process reports, each in one write to a pipe, so that
// every report arrives whole.
struct Event {
  int kind;   // kProgramPid or kWaitStatus
  int value;
};
constexpr int kProgramPid = 1;
constexpr int kWaitStatus = 2;

using Clock = std::chrono::steady_clock;

// Moves `fd` to 3 or above, close-on-exec: a test process started with its
// standard descriptors closed gets low numbers from openpty and pipe, and
// the child's dup2 onto 0, 1 and 2 must not clobber them.
int lift(int fd) {
  if (fd < 0) return fd;
  const int lifted = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return lifted;
}

void write_event(int fd, int kind, int value) {
  const Event event{kind, value};
  while (write(fd, &event, sizeof event) < 0 && errno == EINTR) {
  }
}

[[noreturn]] void run_program_child(const PtyLaunch& launch, int stdin_read, int output_write) {
  // The foreground of the terminal, taken by the child itself as well as by
  // the session process, whichever runs first: the program must be in the
  // foreground before it touches the terminal. SIGTTOU is blocked (from the
  // session process) so that this is allowed from the background.
  setpgid(0, 0);
  tcsetpgrp(STDIN_FILENO, getpid());
  if (launch.stdin_pipe) dup2(stdin_read, STDIN_FILENO);
  if (launch.stdout_to_pipe) dup2(output_write, STDOUT_FILENO);
  // The program installs its handlers only where the disposition is the
  // default; start it as a shell would, with every default and no mask.
  for (const int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE,
                        SIGCHLD, SIGCONT}) {
    std::signal(sig, SIG_DFL);
  }
  for (const int sig : launch.ignored_signals) std::signal(sig, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execl(VELDO_PROGRAM_PATH, VELDO_PROGRAM_PATH, static_cast<char*>(nullptr));
  _exit(127);
}

[[noreturn]] void run_session_child(const PtyLaunch& launch, int master, int slave, int event_write,
                                    int stdin_read, int output_write) {
  close(master);
  // A new session with the pty as its controlling terminal, on 0, 1 and 2.
  if (login_tty(slave) != 0) _exit(126);
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, nullptr);
  const pid_t program = fork();
  if (program < 0) _exit(125);
  if (program == 0) run_program_child(launch, stdin_read, output_write);
  setpgid(program, program);
  tcsetpgrp(STDIN_FILENO, program);
  write_event(event_write, kProgramPid, program);
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(program, &status, WUNTRACED);
    if (got < 0) {
      if (errno == EINTR) continue;
      _exit(124);
    }
    write_event(event_write, kWaitStatus, status);
    if (WIFEXITED(status) || WIFSIGNALED(status)) _exit(0);
  }
}

// Reads whatever is there, without blocking beyond `timeout_ms`, into the
// screen, the output pipe's text and the list of events.
void pump(PtyRun& run, int timeout_ms) {
  pollfd fds[3] = {{run.master, POLLIN, 0}, {run.events, POLLIN, 0}, {run.output_pipe, POLLIN, 0}};
  const nfds_t count = run.output_pipe >= 0 ? 3 : 2;
  if (poll(fds, count, timeout_ms) <= 0) return;
  char buffer[4096];
  if (fds[0].revents != 0) {
    const ssize_t got = read(run.master, buffer, sizeof buffer);
    if (got > 0) run.screen.append(buffer, static_cast<std::size_t>(got));
    // EIO: every slave descriptor is closed. The test holds one, so this
    // does not happen before finish(); nothing more will come.
  }
  if (fds[1].revents != 0) {
    Event event{};
    const ssize_t got = read(run.events, &event, sizeof event);
    if (got == static_cast<ssize_t>(sizeof event)) {
      if (event.kind == kProgramPid) run.program = event.value;
      if (event.kind == kWaitStatus) {
        run.stopped = WIFSTOPPED(event.value);
        if (WIFEXITED(event.value) || WIFSIGNALED(event.value)) {
          run.ended = true;
          run.wait_status = event.value;
        }
      }
    } else if (got == 0) {
      close(run.events);
      run.events = -1;  // the session process is gone; poll skips -1
    }
  }
  if (count == 3 && fds[2].revents != 0) {
    const ssize_t got = read(run.output_pipe, buffer, sizeof buffer);
    if (got > 0) {
      run.piped.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      close(run.output_pipe);
      run.output_pipe = -1;
    }
  }
}

// Reads until nothing more is there: after the end, what the program wrote
// is all in the buffers already.
void drain(PtyRun& run) {
  for (;;) {
    const std::size_t before = run.screen.size() + run.piped.size();
    pump(run, 0);
    if (run.screen.size() + run.piped.size() == before) return;
  }
}

template <typename Condition>
bool pump_until(PtyRun& run, int poll_ms, Condition done) {
  const auto deadline = Clock::now() + kHangLimit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    pump(run, poll_ms);
  }
  return true;
}

}  // namespace

bool start_at_pty(const PtyLaunch& launch, PtyRun& run, std::string& error) {
  termios mode = launch.mode;
  winsize size{};
  size.ws_row = 40;
  size.ws_col = 100;
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, &mode, &size) != 0) {
    error = std::string("openpty: ") + std::strerror(errno);
    return false;
  }
  run.master = lift(master);
  run.slave = lift(slave);
  int events[2];
  if (pipe(events) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  run.events = lift(events[0]);
  const int event_write = lift(events[1]);

  int stdin_read = -1;
  if (launch.stdin_pipe) {
    int input[2];
    if (pipe(input) != 0) {
      error = std::string("pipe: ") + std::strerror(errno);
      return false;
    }
    stdin_read = lift(input[0]);
    const int input_write = lift(input[1]);
    // Small enough for the pipe's buffer: written whole, then the end.
    const std::string& bytes = *launch.stdin_pipe;
    if (write(input_write, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      error = "could not fill the input pipe";
      return false;
    }
    close(input_write);
  }
  int output_write = -1;
  if (launch.stdout_to_pipe) {
    int output[2];
    if (pipe(output) != 0) {
      error = std::string("pipe: ") + std::strerror(errno);
      return false;
    }
    run.output_pipe = lift(output[0]);
    output_write = lift(output[1]);
    run.output_piped = true;
  }

  run.session = fork();
  if (run.session < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  if (run.session == 0) {
    run_session_child(launch, run.master, run.slave, event_write, stdin_read, output_write);
  }
  close(event_write);
  if (stdin_read >= 0) close(stdin_read);
  if (output_write >= 0) close(output_write);
  if (!pump_until(run, 100, [&] { return run.program > 0 || run.events < 0; }) ||
      run.program <= 0) {
    error = "the session process did not start the program";
    return false;
  }
  return true;
}

bool type_keys(PtyRun& run, std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t put = write(run.master, keys.data(), keys.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    keys.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

const std::string& program_output(const PtyRun& run) {
  return run.output_piped ? run.piped : run.screen;
}

bool wait_for_output(PtyRun& run, std::string_view marker, std::size_t& from) {
  std::size_t found = std::string::npos;
  const bool seen = pump_until(run, 100, [&] {
    found = program_output(run).find(marker, from);
    return found != std::string::npos || run.ended;
  });
  if (found == std::string::npos) {
    drain(run);  // it may have been written just before the end
    found = program_output(run).find(marker, from);
  }
  if (!seen || found == std::string::npos) return false;
  from = found + marker.size();
  return true;
}

bool wait_for_mode(PtyRun& run, const std::function<bool(const termios&)>& reached) {
  bool now = false;
  pump_until(run, kModePollMs, [&] {
    termios mode{};
    now = tcgetattr(run.slave, &mode) == 0 && reached(mode);
    return now || run.ended;
  });
  return now;
}

bool wait_for_stop(PtyRun& run) {
  return pump_until(run, 100, [&] { return run.stopped || run.ended; }) && run.stopped;
}

void continue_program(PtyRun& run) {
  run.stopped = false;
  kill(run.program, SIGCONT);
}

bool wait_for_end(PtyRun& run) {
  const bool ended = pump_until(run, 100, [&] { return run.ended; });
  drain(run);
  return ended;
}

std::string queued_input(PtyRun& run) {
  int count = 0;
  if (ioctl(run.slave, FIONREAD, &count) != 0 || count <= 0) return {};
  std::string bytes(static_cast<std::size_t>(count), '\0');
  // FIONREAD counted these bytes as readable, so the read returns at once.
  const ssize_t got = read(run.slave, bytes.data(), bytes.size());
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

void finish(PtyRun& run) {
  if (run.program > 0 && !run.ended) {
    kill(run.program, SIGKILL);
    pump_until(run, 100, [&] { return run.ended || run.events < 0; });
  }
  if (run.session > 0) {
    int status = 0;
    while (waitpid(run.session, &status, 0) < 0 && errno == EINTR) {
    }
  }
  for (int* fd : {&run.master, &run.slave, &run.events, &run.output_pipe}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

}  // namespace veldo::test_support
