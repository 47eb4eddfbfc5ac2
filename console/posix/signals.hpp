#pragma once
// The signals that end, stop and continue the program, and the terminal
// resizing, while standard input is a terminal.
//
// A signal whose default action ends the process (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGABRT) puts the saved terminal mode back, then takes its
// default action, so that the caller sees the death by that signal. Ctrl+Z
// (SIGTSTP) puts the mode back before the stop and the run's mode again on
// SIGCONT. A signal that the caller ignores stays ignored, and one that
// already has a handler keeps it.

#include <signal.h>

namespace veldo {

// Installs the handlers above. Call once, after save_terminal_mode, and only
// when standard input is a terminal.
void install_signal_handlers();

// How many times the program has been stopped (Ctrl+Z) and continued. A
// wait that sees it change draws its screen again: meanwhile the shell or
// another program may have used it.
int continuations();

// How many times the terminal has changed its size (SIGWINCH). The line
// being typed is laid out again for the new width at once, not at the
// next key.
int resizes();

// Keeps the handlers away for its lifetime, so that the main line can change
// what they read (the terminal's mode and phase) in one piece.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace veldo
