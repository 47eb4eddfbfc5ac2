#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "console/output.hpp"
#include "console/output_device.hpp"

namespace veldo {
namespace {

// Output is written in blocks while nothing waits: every wait flushes
// first, so a block never holds back text that the user must see.
constexpr std::size_t kBlockSize = kOutputBlockSize;

// The program's texts as they were given. What is gathered always ends
// between two whole texts, so it never ends inside a UTF-8 character.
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

// Keeps the last kTailKept bytes of all that was written, at the cost of a
// copy of at most that many bytes per write out.
void remember(std::string_view written) {
  std::string& tail = written_tail();
  if (written.size() >= kTailKept) {
    tail.assign(written.substr(written.size() - kTailKept));
    return;
  }
  tail.append(written);
  if (tail.size() > 2 * kTailKept) tail.erase(0, tail.size() - kTailKept);
}

void write_out(std::string_view text) {
  if (text.empty()) return;
  write_to_standard_output(text);
  remember(text);
}

}  // namespace

void write_text(std::string_view text) {
  Pending& buffer = pending();
  // A text as large as a block goes out as it stands, after what was
  // gathered before it: copying it first would only cost time.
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
