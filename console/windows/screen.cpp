#include "console/screen.hpp"

#include "console/output.hpp"
#include "console/windows/console_state.hpp"

namespace veldo {

// Every cell of the screen buffer, not only the window, becomes a blank in
// the current attribute; putting the cursor at the top-left cell brings the
// top of the buffer into view. A pipe or a file gets nothing.
void clear_screen() {
  if (!output_is_console()) return;
  flush_output();
  HANDLE screen = output_handle();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(screen, &info) == 0) return;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  const COORD origin{0, 0};
  DWORD done = 0;
  FillConsoleOutputCharacterA(screen, ' ', cells, origin, &done);
  FillConsoleOutputAttribute(screen, info.wAttributes, cells, origin, &done);
  SetConsoleCursorPosition(screen, origin);
}

}  // namespace veldo
