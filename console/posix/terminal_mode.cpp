#include "console/posix/terminal_mode.hpp"

#include <csignal>

#include <termios.h>
#include <unistd.h>

#include "console/posix/signals.hpp"

namespace veldo {
namespace {

// Shared with the signal handlers. g_saved_mode is written only while the
// handled signals are blocked or from the stop handler itself, so a handler
// never sees it half written.
termios g_saved_mode{};
volatile std::sig_atomic_t g_is_terminal = 0;
volatile std::sig_atomic_t g_phase = static_cast<std::sig_atomic_t>(TerminalPhase::saved);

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

bool mode_is_changed() {
  return g_is_terminal != 0 && g_phase != static_cast<std::sig_atomic_t>(TerminalPhase::saved);
}

}  // namespace

void save_terminal_mode() {
  const SignalsHeld held;
  g_is_terminal = tcgetattr(STDIN_FILENO, &g_saved_mode) == 0 ? 1 : 0;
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

bool set_terminal_phase(TerminalPhase phase) {
  if (g_is_terminal == 0) return true;
  // The handlers stay away while the mode changes, so that the phase they
  // see is the mode the terminal has.
  const SignalsHeld held;
  const termios mode = mode_for(phase, g_saved_mode);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0) return false;
  g_phase = static_cast<std::sig_atomic_t>(phase);
  return true;
}

// tcsetattr and tcgetattr are async-signal-safe; so is everything below.
void put_back_saved_mode() {
  if (mode_is_changed()) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
}

void take_mode_again_after_stop() {
  if (g_is_terminal == 0) return;
  tcgetattr(STDIN_FILENO, &g_saved_mode);
  if (mode_is_changed()) {
    const termios mode = mode_for(static_cast<TerminalPhase>(g_phase), g_saved_mode);
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  }
}

}  // namespace veldo
