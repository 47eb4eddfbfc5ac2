#include "console/output_device.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/output.hpp"
#include "console/utf8.hpp"
#include "console/windows/console_state.hpp"

namespace veldo {
namespace {

// Text mode: every LF as CR LF, every other byte as it stands.
std::string in_text_mode(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n')) {
    out.append(text.substr(0, lf));
    out += "\r\n";
    text.remove_prefix(lf + 1);
  }
  out.append(text);
  return out;
}

// Ends the run on a write that failed with `error` (GetLastError), after
// the console's input mode is put back: nothing below returns.
[[noreturn]] void end_with_lost_output(DWORD error) {
  restore_input_mode();
  // The reader of the pipe has gone (a closed pager, `| more` left): as
  // under Linux, silently, with the status that its shell gives there.
  // Windows says so with ERROR_NO_DATA or ERROR_BROKEN_PIPE; Wine, whose
  // pipes are the host's, with ERROR_PIPE_NOT_CONNECTED.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED) {
    ExitProcess(kReaderGoneStatus);
  }
  // Any other failure is named on standard error, with the system's own
  // message (in the system's language) and its code, which stays when
  // there is no message.
  std::wstring line = L"veldo: scrittura sullo standard output non riuscita: ";
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring reason = length > 0 ? std::wstring(message, length) : std::wstring();
  if (message != nullptr) LocalFree(message);
  // The system's messages end their line themselves.
  while (!reason.empty() &&
         (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' ')) {
    reason.pop_back();
  }
  if (!reason.empty()) line += reason + L" ";
  line += L"(errore " + std::to_wstring(error) + L")";
  const int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), bytes.data(), size,
                      nullptr, nullptr);
  write_error_line(bytes);
  ExitProcess(kOutputLostStatus);
}

// A write that reports success and writes nothing would be retried for
// ever; it counts as the device refusing the bytes.
DWORD failure_of_write() {
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT;
}

// A pipe or a file gets the bytes as they are, UTF-8 included.
void write_bytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kOutputBlockSize));
    SetLastError(ERROR_SUCCESS);
    if (WriteFile(handle, bytes.data(), size, &written, nullptr) == 0 || written == 0) {
      end_with_lost_output(failure_of_write());
    }
    bytes.remove_prefix(written);
  }
}

// A console gets UTF-16, so that the full block shows as one whatever the
// console's code page. Chunks stay well below the 64 KiB that older
// consoles take in one call.
void write_to_console(HANDLE handle, std::string_view bytes) {
  constexpr int kChunkUnits = 8192;
  std::wstring units(bytes.size(), L'\0');
  const int count =
      bytes.empty() ? 0
                    : MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                          units.data(), static_cast<int>(units.size()));
  const wchar_t* data = units.data();
  int left = count;
  while (left > 0) {
    int size = left < kChunkUnits ? left : kChunkUnits;
    // A surrogate pair is written whole.
    if (size < left && is_high_surrogate(data[size - 1])) --size;
    DWORD written = 0;
    SetLastError(ERROR_SUCCESS);
    if (WriteConsoleW(handle, data, static_cast<DWORD>(size), &written, nullptr) == 0 ||
        written == 0) {
      end_with_lost_output(failure_of_write());
    }
    data += written;
    left -= static_cast<int>(written);
  }
}

}  // namespace

void write_error_line(std::string_view line) {
  const std::string text = std::string(line) + "\r\n";
  HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  // Standard error failing as well leaves only the exit status to tell.
  if (errors == nullptr || errors == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(errors, &mode) != 0) {
    std::wstring units(text.size(), L'\0');
    const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                          units.data(), static_cast<int>(units.size()));
    WriteConsoleW(errors, units.data(), static_cast<DWORD>(count > 0 ? count : 0), &written,
                  nullptr);
  } else {
    WriteFile(errors, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

void write_to_standard_output(std::string_view text) {
  const std::string bytes = in_text_mode(text);
  if (output_is_console()) {
    write_to_console(output_handle(), bytes);
  } else {
    write_bytes(output_handle(), bytes);
  }
}

}  // namespace veldo
