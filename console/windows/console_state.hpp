#pragma once
// The Windows console behind the standard handles, for the Windows console
// layer only: which standard handle is a console, and the input mode that
// the console had at start, which every exit puts back.
//
// A handle is a console when GetConsoleMode accepts it: GetFileType calls
// NUL a character device too, and NUL is no console.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace veldo {

// Looks at the standard handles and saves the input mode of a console at
// standard input. Call once, before any other function here.
void save_console_state();

HANDLE input_handle();
HANDLE output_handle();
bool input_is_console();
bool output_is_console();

// The console input mode saved at start.
DWORD saved_input_mode();

// Sets the console input mode; a mode other than the saved one is recorded,
// so that restore_input_mode() knows it has something to undo. False when
// the console refuses it.
bool set_input_mode(DWORD mode);

// Puts back the mode saved at start, when another one was set. Safe to call
// from the console's control-handler thread.
void restore_input_mode();

}  // namespace veldo
