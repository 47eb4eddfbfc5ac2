#pragma once
// What the Windows test launchers share: starting the program they were
// given, inheriting their handles, and waiting for its exit status.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

// Starts `program` with `startup` and returns its exit status once it has
// ended; 126, as a shell says of a program it cannot run, when it does not
// start.
inline int run_to_exit(const wchar_t* program, STARTUPINFOW& startup) {
  std::wstring command_line = L"\"" + std::wstring(program) + L"\"";
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &process) == 0) {
    return 126;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 126;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
