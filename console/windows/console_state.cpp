#include "console/windows/console_state.hpp"

#include <atomic>

namespace veldo {
namespace {

struct ConsoleState {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  bool input_console = false;
  bool output_console = false;
  DWORD input_mode = 0;
};

ConsoleState& state() {
  static ConsoleState console;
  return console;
}

// Written by the main thread, read by the control handler's thread.
std::atomic<bool> mode_changed{false};

bool is_console(HANDLE handle, DWORD& mode) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

void save_console_state() {
  ConsoleState& console = state();
  console.input = GetStdHandle(STD_INPUT_HANDLE);
  console.output = GetStdHandle(STD_OUTPUT_HANDLE);
  console.input_console = is_console(console.input, console.input_mode);
  DWORD output_mode = 0;
  console.output_console = is_console(console.output, output_mode);
}

HANDLE input_handle() { return state().input; }
HANDLE output_handle() { return state().output; }
bool input_is_console() { return state().input_console; }
bool output_is_console() { return state().output_console; }
DWORD saved_input_mode() { return state().input_mode; }

bool set_input_mode(DWORD mode) {
  const ConsoleState& console = state();
  if (!console.input_console) return false;
  if (mode != console.input_mode) mode_changed = true;
  return SetConsoleMode(console.input, mode) != 0;
}

void restore_input_mode() {
  const ConsoleState& console = state();
  if (console.input_console && mode_changed.exchange(false)) {
    SetConsoleMode(console.input, console.input_mode);
  }
}

}  // namespace veldo
