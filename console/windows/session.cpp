#include "console/session.hpp"

#include "console/output.hpp"
#include "console/windows/console_state.hpp"

namespace veldo {
namespace {

// Runs on a thread of its own when Ctrl+C, Ctrl+Break or closing the window
// ends the process. The console's input mode is put back first; then the
// process ends as Windows ends a console program that has no handler of its
// own, with STATUS_CONTROL_C_EXIT, so that whoever started it sees an
// interrupted run. That ending is not left to the system's handler: Wine's
// ends the process with status 0, the status of a run that went well.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT: restore_input_mode(); ExitProcess(STATUS_CONTROL_C_EXIT);
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: restore_input_mode(); break;
    default: break;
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
