#include "console/screen.hpp"

#include <unistd.h>

#include "console/output.hpp"
#include "console/posix/terminal_display.hpp"

namespace veldo {

void clear_screen() {
  // A dumb terminal would print the sequence as text.
  if (::isatty(STDOUT_FILENO) == 0 || !terminal_takes_escape_sequences()) return;
  // Home, erase the screen, erase the scrollback. Some terminals (VTE,
  // Konsole) keep the visible screen on ESC[3J alone, hence both.
  write_text("\x1b[H\x1b[2J\x1b[3J");
}

}  // namespace veldo
