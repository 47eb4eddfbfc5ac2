#include "console/input.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/input_queue.hpp"
#include "console/key_decoder.hpp"
#include "console/output.hpp"
#include "console/utf8.hpp"
#include "console/virtual_keys.hpp"
#include "console/windows/console_state.hpp"

// At a console the line comes through the console's own cooked mode, and
// the keys as its input events; any other standard input (a pipe, a file,
// NUL, no handle at all) is a stream of bytes, read and decoded as on any
// other platform.

namespace veldo {
namespace {

// A console read returns one line at most; older consoles refuse reads of
// more than about 64 KiB.
constexpr std::size_t kConsoleChunk = 4096;

constexpr DWORD kCookedMode = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;

// Ctrl+Z in a line typed at the console: the end of input.
constexpr char kEndOfInputByte = 0x1a;

bool valid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// One ReadFile of a stream into the queue; blocks until a byte is there.
// A failing read, ERROR_BROKEN_PIPE included, is the end of input.
bool fill_from_stream() {
  InputQueue& in = input_queue();
  char chunk[kReadChunk];
  DWORD got = 0;
  if (!valid(input_handle()) || ReadFile(input_handle(), chunk, sizeof chunk, &got, nullptr) == 0 ||
      got == 0) {
    in.at_end = true;
    return false;
  }
  in.bytes.append(chunk, got);
  return true;
}

// One cooked read of the console: the line typed, edited and echoed by the
// console itself, with its CR LF. Ctrl+Z ends the line where it was typed
// (a read that gives nothing is one that began with it); the console still
// gives keys after it, so it is no end of input for the waits.
bool fill_from_console() {
  InputQueue& in = input_queue();
  const DWORD mode = saved_input_mode();
  const bool cooked = (mode & kCookedMode) == kCookedMode;
  if (!cooked) static_cast<void>(set_input_mode(mode | kCookedMode));
  char chunk[kConsoleChunk];
  DWORD got = 0;
  const bool read = ReadFile(input_handle(), chunk, sizeof chunk, &got, nullptr) != 0;
  if (!cooked) static_cast<void>(set_input_mode(mode));
  if (!read) {
    in.at_end = true;
    return false;
  }
  const std::string_view bytes(chunk, got);
  const std::size_t end = bytes.find(kEndOfInputByte);
  if (got == 0 || end != std::string_view::npos) {
    in.bytes.append(bytes.substr(0, end));
    in.bytes += '\n';
    return true;
  }
  in.bytes.append(bytes);
  return true;
}

// Shift, Ctrl and Alt alone are no key press for the waits.
bool is_modifier(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: return true;
    default: return false;
  }
}

bool is_lock(WORD key) { return key == VK_CAPITAL || key == VK_NUMLOCK || key == VK_SCROLL; }

bool is_key_press(const INPUT_RECORD& event) {
  return event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown != 0 &&
         !is_modifier(event.Event.KeyEvent.wVirtualKeyCode);
}

// The console queue holds a key press. Consumes nothing.
bool console_key_queued() {
  HANDLE console = input_handle();
  DWORD count = 0;
  if (GetNumberOfConsoleInputEvents(console, &count) == 0) return true;  // a read ends at once
  if (count == 0) return false;
  std::vector<INPUT_RECORD> events(count);
  DWORD peeked = 0;
  if (PeekConsoleInputW(console, events.data(), count, &peeked) == 0) return true;
  for (DWORD i = 0; i < peeked; ++i) {
    if (is_key_press(events[i])) return true;
  }
  return false;
}

// Drops the events at the front of the console queue that are no key
// press (the Enter key's release after the line, focus, mouse, a window
// resize): each would wake the closing wait again and again. Stops before
// the first key press, which stays queued.
void drop_events_before_a_key_press() {
  HANDLE console = input_handle();
  DWORD count = 0;
  if (GetNumberOfConsoleInputEvents(console, &count) == 0 || count == 0) return;
  std::vector<INPUT_RECORD> events(count);
  DWORD peeked = 0;
  if (PeekConsoleInputW(console, events.data(), count, &peeked) == 0) return;
  DWORD before = 0;
  while (before < peeked && !is_key_press(events[before])) ++before;
  if (before == 0) return;
  DWORD dropped = 0;
  ReadConsoleInputW(console, events.data(), before, &dropped);
}

// A stream has a byte, or something to say about its end. Files and
// devices answer a read at once; only a pipe can have nothing yet.
bool stream_ready() {
  HANDLE stream = input_handle();
  if (!valid(stream) || GetFileType(stream) != FILE_TYPE_PIPE) return true;
  DWORD available = 0;
  if (PeekNamedPipe(stream, nullptr, 0, nullptr, &available, nullptr) == 0) return true;
  return available > 0;
}

// A key from the bytes of a stream, decoded as a terminal's bytes are. A
// key cut in two by the writer is taken whole when its rest is there
// already; nothing waits for a rest that has not come.
int read_stream_key() {
  InputQueue& in = input_queue();
  if (in.unread().empty() && !in.at_end) {
    flush_output();
    fill_from_stream();
  }
  if (in.unread().empty()) return kEndOfInput;
  const bool stream = !input_is_console();
  KeyPress key;
  while (!decode_key(in.unread(), stream && !in.at_end && stream_ready(), key)) {
    if (!fill_from_stream()) {
      static_cast<void>(decode_key(in.unread(), false, key));
      break;
    }
  }
  in.consume(key.length);
  return hand_out(in, key);
}

// A key press from the console's input events, with line input, echo and
// processed input off, so that Ctrl+C is the key 3. Key releases and the
// keys that make no key press alone are consumed and skipped.
int read_console_key() {
  flush_output();
  HANDLE console = input_handle();
  DWORD previous = 0;
  if (GetConsoleMode(console, &previous) == 0) return kEndOfInput;
  if (!set_input_mode(previous & ~kCookedMode)) return kEndOfInput;
  KeyPress key;
  bool got = false;
  wchar_t high_surrogate = 0;
  while (!got) {
    INPUT_RECORD event;
    DWORD read = 0;
    if (ReadConsoleInputW(console, &event, 1, &read) == 0 || read == 0) break;
    if (!is_key_press(event)) continue;
    const KEY_EVENT_RECORD& pressed = event.Event.KeyEvent;
    if (is_lock(pressed.wVirtualKeyCode)) continue;
    const wchar_t unit = pressed.uChar.UnicodeChar;
    if (is_high_surrogate(unit)) {
      high_surrogate = unit;
      continue;
    }
    if (unit == 0) {
      key = KeyPress{0, extended_code_of_key(pressed.wVirtualKeyCode, pressed.wVirtualScanCode), 1};
    } else if (is_low_surrogate(unit) && high_surrogate != 0) {
      key = KeyPress{code_point_of_surrogates(high_surrogate, unit), kNoExtendedCode, 1};
    } else {
      key = KeyPress{unit, kNoExtendedCode, 1};
    }
    got = true;
  }
  if (!set_input_mode(previous) || !got) return kEndOfInput;
  return hand_out(input_queue(), key);
}

}  // namespace

std::string read_line(std::size_t max_kept) {
  flush_output();
  if (input_is_console()) return take_line(input_queue(), max_kept, fill_from_console);
  return take_line(input_queue(), max_kept, fill_from_stream);
}

bool key_pending() {
  if (queue_has_key(input_queue())) return true;
  return input_is_console() ? console_key_queued() : stream_ready();
}

void wait_for_key() {
  flush_output();
  if (!input_is_console()) {
    // A read blocks without spinning; what it brings stays in the queue,
    // unread by the program.
    while (!key_pending() && fill_from_stream()) {
    }
    return;
  }
  while (!key_pending()) {
    drop_events_before_a_key_press();
    if (WaitForSingleObject(input_handle(), INFINITE) != WAIT_OBJECT_0) return;
  }
}

int read_key() {
  InputQueue& in = input_queue();
  int code = kEndOfInput;
  if (take_kept_code(in, code)) return code;
  if (input_is_console() && in.unread().empty() && !in.at_end) return read_console_key();
  return read_stream_key();
}

}  // namespace veldo
