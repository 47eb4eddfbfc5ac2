#include "console/output_device.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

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

// A pipe or a file gets the bytes as they are, UTF-8 included. A write that
// fails (no reader, a full disk, no handle at all) drops the rest.
void write_bytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kOutputBlockSize));
    if (WriteFile(handle, bytes.data(), size, &written, nullptr) == 0 || written == 0) return;
    bytes.remove_prefix(written);
  }
}

// A console gets UTF-16, so that the full block shows as one whatever the
// console's code page. Chunks stay well below the 64 KiB that older
// consoles take in one call.
void write_to_console(HANDLE handle, std::string_view bytes) {
  constexpr int kChunkUnits = 8192;
  std::wstring units(bytes.size(), L'\0');
  const int count = bytes.empty() ? 0
                                  : MultiByteToWideChar(CP_UTF8, 0, bytes.data(),
                                                        static_cast<int>(bytes.size()),
                                                        units.data(), static_cast<int>(units.size()));
  const wchar_t* data = units.data();
  int left = count;
  while (left > 0) {
    int size = left < kChunkUnits ? left : kChunkUnits;
    // A surrogate pair is written whole.
    if (size < left && is_high_surrogate(data[size - 1])) --size;
    DWORD written = 0;
    if (WriteConsoleW(handle, data, static_cast<DWORD>(size), &written, nullptr) == 0 ||
        written == 0) {
      return;
    }
    data += written;
    left -= static_cast<int>(written);
  }
}

}  // namespace

void write_to_standard_output(std::string_view text) {
  const std::string bytes = in_text_mode(text);
  if (output_is_console()) {
    write_to_console(output_handle(), bytes);
  } else {
    write_bytes(output_handle(), bytes);
  }
}

}  // namespace veldo
