#include "console/session.hpp"

#include <csignal>

#include "console/output.hpp"
#include "console/posix/signals.hpp"
#include "console/posix/terminal_mode.hpp"

namespace veldo {

void open_console() {
  // A reader that goes must not kill the program in the middle of a write:
  // the failed write ends the run itself, after the terminal's mode is back.
  std::signal(SIGPIPE, SIG_IGN);
  save_terminal_mode();
  if (input_is_terminal()) install_signal_handlers();
}

void close_console() {
  flush_output();
  static_cast<void>(set_terminal_phase(TerminalPhase::saved));
}

}  // namespace veldo
