#include "console/posix/signals.hpp"

#include <cerrno>
#include <csignal>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include "console/posix/terminal_mode.hpp"

namespace veldo {
namespace {

// Counts the times the program was continued after a stop of its own.
volatile std::sig_atomic_t g_continuations = 0;
// Counts the changes of the terminal's size.
volatile std::sig_atomic_t g_resizes = 0;

// Signals whose default action ends the process; the terminal is put back
// before they do. SIGABRT is among them because a failed assert, a sanitizer
// report and an exception that nothing catches all end in abort(), and none
// of them may leave a terminal without echo.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kEndingSignals) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  return set;
}

// Everything below runs in a handler and is async-signal-safe.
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
  // Continued (SIGCONT).
  install(sig, on_stop_signal);
  take_mode_again_after_stop();
  g_continuations = g_continuations + 1;
  errno = saved_errno;
}

// The kernel sends SIGWINCH to the terminal's foreground group when the
// window's size changes; its default action is to ignore it. Only counted
// here: the waits look at the count.
void on_resize(int) { g_resizes = g_resizes + 1; }

// A signal that the parent set to be ignored stays ignored, and one that
// already has a handler keeps it.
bool has_default_action(int sig) {
  struct sigaction current {};
  return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
}

}  // namespace

void install_signal_handlers() {
  const SignalsHeld held;
  for (const int sig : kEndingSignals) {
    if (has_default_action(sig)) install(sig, on_ending_signal);
  }
  if (has_default_action(SIGTSTP)) install(SIGTSTP, on_stop_signal);
  // SA_RESTART (install) keeps a read or write going through a resize;
  // ppoll, which the kernel never restarts, ends on it.
  if (has_default_action(SIGWINCH)) install(SIGWINCH, on_resize);
}

int continuations() { return g_continuations; }

int resizes() { return g_resizes; }

SignalsHeld::SignalsHeld() {
  const sigset_t set = handled_signals();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace veldo
