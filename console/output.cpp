#include "console/output.hpp"

#include <cerrno>
#include <cstddef>
#include <string>

#include <poll.h>
#include <unistd.h>

namespace veldo {
namespace {

// Large enough that a report of tens of thousands of pairs costs a few
// hundred system calls, small enough to stay in cache.
constexpr std::size_t kBlockSize = 64 * 1024;

std::string& pending_output() {
  static std::string buffer = [] {
    std::string b;
    b.reserve(kBlockSize);
    return b;
  }();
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
// copy of at most that many bytes per write(2).
void remember(std::string_view written) {
  std::string& tail = written_tail();
  if (written.size() >= kTailKept) {
    tail.assign(written.substr(written.size() - kTailKept));
    return;
  }
  tail.append(written);
  if (tail.size() > 2 * kTailKept) tail.erase(0, tail.size() - kTailKept);
}

// Writes all of [data, data + size) unless the descriptor refuses it; EINTR,
// EAGAIN and partial writes are retried, any other error drops the rest.
void write_all(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      // A descriptor left non-blocking by whoever shares it is full for
      // now, not failed: wait until it takes bytes again.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd fd{STDOUT_FILENO, POLLOUT, 0};
        ::poll(&fd, 1, -1);
        continue;
      }
      return;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace

void write_text(std::string_view text) {
  std::string& buffer = pending_output();
  // A text as large as a block goes out as it stands, after what was
  // gathered before it: copying it first would only cost time.
  if (text.size() >= kBlockSize / 2) {
    flush_output();
    write_all(text.data(), text.size());
    remember(text);
    return;
  }
  if (buffer.size() + text.size() > kBlockSize) flush_output();
  buffer.append(text);
}

void flush_output() {
  std::string& buffer = pending_output();
  write_all(buffer.data(), buffer.size());
  remember(buffer);
  buffer.clear();
}

std::string last_output_line() {
  const std::string_view tail = written_tail();
  const std::size_t last_shown = tail.find_last_not_of(" \n\r");
  if (last_shown == std::string_view::npos) return {};
  const std::size_t line_end = tail.find_last_of("\n\r", last_shown);
  return std::string(tail.substr(line_end == std::string_view::npos ? 0 : line_end + 1));
}

}  // namespace veldo
