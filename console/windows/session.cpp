#include "console/session.hpp"

#include "console/output.hpp"
#include "console/windows/console_state.hpp"

namespace veldo {
namespace {

// Runs on a thread of its own when Ctrl+C, Ctrl+Break or closing the window
// ends the process. It only puts the console's input mode back; answering
// FALSE leaves the ending itself to the next handler, the system's, so the
// process ends the way the platform ends it.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      restore_input_mode();
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

void open_console() {
  save_console_state();
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void close_console() {
  flush_output();
  restore_input_mode();
}

}  // namespace veldo
