#include "console/output.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "console/windows_console.hpp"

namespace veldo {
namespace {

// Large enough that a report of tens of thousands of pairs costs a few
// hundred writes, small enough to stay in cache. Every wait flushes first,
// so a block never holds back text that the user must see.
constexpr std::size_t kBlockSize = 128 * 1024;

// The program's texts as they were given, LF for LF; text mode is applied
// as they are written out. What is gathered always ends between two whole
// texts, so it never ends inside a UTF-8 character.
struct Pending {
  // Never zero-filled: a page of it costs a fault only when text reaches it.
  std::unique_ptr<char[]> bytes =
      std::make_unique_for_overwrite<char[]>(kBlockSize + kMaxOutputSpace);
  std::size_t size = 0;
};

Pending& pending() {
  static Pending buffer;
  return buffer;
}

// The end of what was written, enough for the last line that shows
// something: the longest text line is 79 columns, and a prompt's line ends
// follow it.
constexpr std::size_t kTailKept = 256;

std::string& written_tail() {
  static std::string tail;
  return tail;
}

void remember(std::string_view written) {
  std::string& tail = written_tail();
  if (written.size() >= kTailKept) {
    tail.assign(written.substr(written.size() - kTailKept));
    return;
  }
  tail.append(written);
  if (tail.size() > 2 * kTailKept) tail.erase(0, tail.size() - kTailKept);
}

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
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kBlockSize));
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
    if (size < left && data[size - 1] >= 0xD800 && data[size - 1] <= 0xDBFF) --size;
    DWORD written = 0;
    if (WriteConsoleW(handle, data, static_cast<DWORD>(size), &written, nullptr) == 0 ||
        written == 0) {
      return;
    }
    data += written;
    left -= static_cast<int>(written);
  }
}

void write_out(std::string_view text) {
  if (text.empty()) return;
  const std::string bytes = in_text_mode(text);
  if (output_is_console()) {
    write_to_console(output_handle(), bytes);
  } else {
    write_bytes(output_handle(), bytes);
  }
  remember(text);
}

}  // namespace

void write_text(std::string_view text) {
  Pending& buffer = pending();
  // A text as large as a block goes out on its own, after what was gathered
  // before it.
  if (text.size() >= kBlockSize / 2) {
    flush_output();
    write_out(text);
    return;
  }
  if (buffer.size + text.size() > kBlockSize) flush_output();
  std::memcpy(buffer.bytes.get() + buffer.size, text.data(), text.size());
  buffer.size += text.size();
}

char* output_space() {
  Pending& buffer = pending();
  if (buffer.size > kBlockSize) flush_output();
  return buffer.bytes.get() + buffer.size;
}

void commit_output(std::size_t size) { pending().size += size; }

void flush_output() {
  Pending& buffer = pending();
  write_out(std::string_view(buffer.bytes.get(), buffer.size));
  buffer.size = 0;
}

std::string last_output_line() {
  const std::string_view tail = written_tail();
  const std::size_t last_shown = tail.find_last_not_of(" \n\r");
  if (last_shown == std::string_view::npos) return {};
  const std::size_t line_end = tail.find_last_of("\n\r", last_shown);
  return std::string(tail.substr(line_end == std::string_view::npos ? 0 : line_end + 1));
}

}  // namespace veldo
