// Starts a Windows program with a line already typed at its console, as key
// presses whose releases have not come yet, and ends with its exit status.
//
//   start_with_keys_down.exe <digits> program.exe
//
// The console's input queue gets a press of each digit, then of Enter, and
// no release. A user's release comes some tens of milliseconds after the
// press, so a program that reads the line and then waits for a key may well
// start that wait with nothing queued. Wine, fed by a terminal, queues each
// press together with its release, so the console test cannot bring about
// that moment by typing.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <vector>

#include "run_to_exit.hpp"

namespace {

// The PC keyboard's scan codes (set 1), written out: MapVirtualKeyW would
// load user32, which under Wine without a display starts a desktop first.
constexpr WORD kScanOfDigitOne = 0x02;  // 1 to 9, then 0
constexpr WORD kScanOfEnter = 0x1c;

INPUT_RECORD press_of(wchar_t character, WORD virtual_key, WORD scan_code) {
  INPUT_RECORD press{};
  press.EventType = KEY_EVENT;
  press.Event.KeyEvent.bKeyDown = TRUE;
  press.Event.KeyEvent.wRepeatCount = 1;
  press.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  press.Event.KeyEvent.wVirtualScanCode = scan_code;
  press.Event.KeyEvent.uChar.UnicodeChar = character;
  return press;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 125;
  std::vector<INPUT_RECORD> presses;
  for (const wchar_t* digit = argv[1]; *digit != L'\0'; ++digit) {
    if (*digit < L'0' || *digit > L'9') return 125;
    // The virtual key of a digit key is the digit's own character code.
    const auto scan = static_cast<WORD>(kScanOfDigitOne + (*digit == L'0' ? 9 : *digit - L'1'));
    presses.push_back(press_of(*digit, static_cast<WORD>(*digit), scan));
  }
  presses.push_back(press_of(L'\r', VK_RETURN, kScanOfEnter));
  DWORD written = 0;
  if (WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), presses.data(),
                         static_cast<DWORD>(presses.size()), &written) == 0 ||
      written != presses.size()) {
    return 126;
  }
  STARTUPINFOW startup{};
  return run_to_exit(argv[2], startup);
}
