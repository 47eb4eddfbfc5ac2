// Starts a Windows program with some of its standard handles missing, as a
// parent that has none to give starts it, and ends with its exit status.
//
//   start_without_handles.exe <i|o|io> program.exe
//
// "i" leaves the program without standard input, "o" without standard
// output. A POSIX parent cannot ask Wine for that: Wine's loader takes a
// closed descriptor 0 or 1 for its own use, so the program would meet
// Wine's server connection as its stream.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 125;
  const std::wstring missing = argv[1];
  std::wstring command_line = L"\"" + std::wstring(argv[2]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput =
      missing.find(L'i') != std::wstring::npos ? nullptr : GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput =
      missing.find(L'o') != std::wstring::npos ? nullptr : GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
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
