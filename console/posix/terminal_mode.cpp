#include "console/posix/terminal_mode.hpp"

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace veldo {
namespace {

// Shared with the signal handlers. g_saved_mode is written only while the
// handled signals are blocked or from the stop handler itself, so a handler
// never sees it half written.
termios g_saved_mode{};
volatile std::sig_atomic_t g_is_terminal = 0;
volatile std::sig_atomic_t g_phase = static_cast<std::sig_atomic_t>(TerminalPhase::saved);
// Counts the times the program was continued after a stop of its own.
volatile std::sig_atomic_t g_continuations = 0;
// Counts the changes of the terminal's size.
volatile std::sig_atomic_t g_resizes = 0;

// Signals whose default action ends the process; the terminal is put back
// before they do. SIGABRT is among them because a failed assert, a sanitizer
// report and an exception that nothing catches all end in abort(), and none
// of them may leave a terminal without echo.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

termios mode_for(TerminalPhase phase, const termios& saved) {
  termios mode = saved;
  if (phase == TerminalPhase::saved) return mode;

  // No line editing: a key is readable, and visible to poll, the moment it
  // is typed. n_tty hides a lone key from poll until a line is complete.
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  // No echo by the terminal: keys typed during the report must not litter
  // it, and the line's echo is the program's own editor's.
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // Ctrl+C, Ctrl+\ and Ctrl+Z keep their signals, even for a user who had
  // turned them off: outside a pause they are the only way to stop a search.
  mode.c_lflag |= ISIG;
  // One byte completes a read and satisfies poll; no timer. The canonical
  // mode's values in these slots mean nothing, and with VMIN 2 poll would
  // stay silent on a single key.
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  if (phase == TerminalPhase::program) return mode;

  // Ctrl+C arrives as the byte 3, a key like any other. The quit and
  // suspend characters keep their signals: a list of thousands of pauses
  // can always be left with Ctrl+\ (as a PC console's Ctrl+Break leaves
  // it) and put aside with Ctrl+Z.
  mode.c_cc[VINTR] = _POSIX_VDISABLE;
  // Ctrl+V and Ctrl+O arrive as bytes instead of being taken by the driver.
  mode.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
  // Ctrl+S and Ctrl+Q arrive as 19 and 17 instead of stopping the output.
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
  // Enter arrives as 13, as the key it is, not turned into LF.
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  return mode;
}

sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kEndingSignals) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  return set;
}

// Keeps the handlers away while the main line changes the mode, so that the
// phase they see is the mode the terminal has.
struct HandlersHeld {
  sigset_t previous;
  HandlersHeld() {
    const sigset_t set = handled_signals();
    sigprocmask(SIG_BLOCK, &set, &previous);
  }
  ~HandlersHeld() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
  HandlersHeld(const HandlersHeld&) = delete;
  HandlersHeld& operator=(const HandlersHeld&) = delete;
};

bool mode_is_changed() {
  return g_is_terminal != 0 && g_phase != static_cast<std::sig_atomic_t>(TerminalPhase::saved);
}

// tcsetattr and tcgetattr are async-signal-safe; so is everything below.
void put_back_saved_mode() {
  if (mode_is_changed()) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
}

void raise_with_default_action(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  // The signal is blocked while its handler runs; once unblocked, the
  // raised signal takes its default action here and now.
  raise(sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// SIGQUIT here is the user's Ctrl+\, the way out of a long list of
// pauses, not a fault: a core file of it would only be litter in the
// folder. The soft limit 0 stops a core written to a file; a core_pattern
// that pipes to a program (systemd-coredump, apport) is started by the
// kernel whatever the limit, so the process also stops being dumpable.
// Both are plain system calls, safe in a handler. SIGABRT keeps the user's
// settings, and so do the signals of a real crash (SIGSEGV, SIGBUS), which
// have no handler here.
void forgo_core_file() {
  rlimit core{};
  if (getrlimit(RLIMIT_CORE, &core) == 0) {
    core.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &core);
  }
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void on_ending_signal(int sig) {
  put_back_saved_mode();
  if (sig == SIGQUIT) forgo_core_file();
  // The parent (a shell) learns that the program died of this signal, as
  // it would have without the handler.
  raise_with_default_action(sig);
}

void install(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // One handler at a time: an ending signal during a stop waits until the
  // stop handler has put the program's mode back, then restores it.
  action.sa_mask = handled_signals();
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

void on_stop_signal(int sig) {
  const int saved_errno = errno;
  put_back_saved_mode();
  raise_with_default_action(sig);
  // Continued (SIGCONT). While stopped the shell owned the terminal and the
  // user may have changed its mode: that mode is the one to return to.
  install(sig, on_stop_signal);
  if (g_is_terminal != 0) {
    tcgetattr(STDIN_FILENO, &g_saved_mode);
    if (mode_is_changed()) {
      const termios mode = mode_for(static_cast<TerminalPhase>(g_phase), g_saved_mode);
      tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    }
  }
  g_continuations = g_continuations + 1;
  errno = saved_errno;
}

// The kernel sends SIGWINCH to the terminal's foreground group when the
// window's size changes; its default action is to ignore it. Only counted
// here: the waits look at the count (wait_for_input).
void on_resize(int) { g_resizes = g_resizes + 1; }

// A signal that the parent set to be ignored stays ignored, and one that
// already has a handler keeps it.
bool has_default_action(int sig) {
  struct sigaction current {};
  return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
}

}  // namespace

void save_terminal_mode() {
  const HandlersHeld held;
  g_is_terminal = tcgetattr(STDIN_FILENO, &g_saved_mode) == 0 ? 1 : 0;
  if (g_is_terminal == 0) return;
  for (const int sig : kEndingSignals) {
    if (has_default_action(sig)) install(sig, on_ending_signal);
  }
  if (has_default_action(SIGTSTP)) install(SIGTSTP, on_stop_signal);
  // SA_RESTART (install) keeps a read or write going through a resize;
  // ppoll, which the kernel never restarts, ends on it.
  if (has_default_action(SIGWINCH)) install(SIGWINCH, on_resize);
}

bool input_is_terminal() { return g_is_terminal != 0; }

TerminalPhase terminal_phase() { return static_cast<TerminalPhase>(g_phase); }

EditingRules saved_editing_rules() {
  EditingRules rules;
  const auto character = [](cc_t c) { return c == _POSIX_VDISABLE ? kNoCharacter : int{c}; };
  rules.erase = character(g_saved_mode.c_cc[VERASE]);
  rules.kill = character(g_saved_mode.c_cc[VKILL]);
  rules.word_erase = character(g_saved_mode.c_cc[VWERASE]);
  rules.end_of_input = character(g_saved_mode.c_cc[VEOF]);
  return rules;
}

bool saved_mode_echoes() { return (g_saved_mode.c_lflag & ECHO) != 0; }

int continuations() { return g_continuations; }

int resizes() { return g_resizes; }

InputWait wait_for_input(int timeout_ms, int& continuations_seen, int* resizes_seen) {
  // SIGTSTP and SIGWINCH are held off from the look at the counts to the
  // start of the poll, and ppoll lets them in atomically: a stop or a
  // resize in between still ends the poll, instead of leaving it blind to
  // it until a key comes.
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGTSTP);
  sigaddset(&held, SIGWINCH);
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &held, &previous);
  sigset_t open = previous;
  sigdelset(&open, SIGTSTP);
  sigdelset(&open, SIGWINCH);
  timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
  InputWait result = InputWait::ready;
  for (;;) {
    if (g_continuations != continuations_seen) {
      continuations_seen = g_continuations;
      result = InputWait::continued;
      break;
    }
    if (resizes_seen != nullptr && g_resizes != *resizes_seen) {
      *resizes_seen = g_resizes;
      result = InputWait::resized;
      break;
    }
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const int ready = ppoll(&fd, 1, timeout_ms < 0 ? nullptr : &limit, &open);
    if (ready > 0) break;
    if (ready == 0) {
      result = InputWait::timed_out;
      break;
    }
    // A descriptor that poll refuses is one that read refuses too: the
    // read that follows finds out.
    if (errno != EINTR) break;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

bool set_terminal_phase(TerminalPhase phase) {
  if (g_is_terminal == 0) return true;
  const HandlersHeld held;
  const termios mode = mode_for(phase, g_saved_mode);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0) return false;
  g_phase = static_cast<std::sig_atomic_t>(phase);
  return true;
}

}  // namespace veldo
