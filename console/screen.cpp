#include "console/screen.hpp"

#include <unistd.h>

#include "console/output.hpp"

namespace veldo {

void clear_screen() {
  if (::isatty(STDOUT_FILENO) == 0) return;
  // Home, erase the screen, erase the scrollback. Some terminals (VTE,
  // Konsole) keep the visible screen on ESC[3J alone, hence both.
  write_text("\x1b[H\x1b[2J\x1b[3J");
}

}  // namespace veldo
