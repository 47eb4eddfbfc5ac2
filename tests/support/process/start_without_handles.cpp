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

#include "run_to_exit.hpp"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 125;
  const std::wstring missing = argv[1];
  STARTUPINFOW startup{};
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput =
      missing.find(L'i') != std::wstring::npos ? nullptr : GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput =
      missing.find(L'o') != std::wstring::npos ? nullptr : GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  return run_to_exit(argv[2], startup);
}
