#include "console/output.hpp"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veldo {
namespace {

// Large enough that a report of tens of thousands of pairs costs a few
// hundred system calls, small enough to stay in cache. Output is written in
// blocks of this size while nothing waits: every wait flushes first, so a
// block never holds back text that the user must see.
constexpr std::size_t kBlockSize = 128 * 1024;

// A pipe as large as the kernel lets anyone make it without privileges
// (the default of /proc/sys/fs/pipe-max-size): the program runs that far
// ahead of a reader such as cat before it must wait for it.
constexpr int kPipeSize = 1024 * 1024;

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

// Standard output, when it is a pipe smaller than kPipeSize, is enlarged
// once, before the first write; a pipe already larger is left as it is.
// Refusal (an older kernel, a per-user limit reached) changes nothing but
// the speed.
bool enlarge_pipe() {
  struct stat status {};
  if (::fstat(STDOUT_FILENO, &status) != 0 || !S_ISFIFO(status.st_mode)) return false;
  const int size = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
  return size >= 0 && size < kPipeSize && ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kPipeSize) >= 0;
}

// Writes all of [data, data + size) unless the descriptor refuses it; EINTR,
// EAGAIN and partial writes are retried, any other error drops the rest.
void write_all(const char* data, std::size_t size) {
  static const bool enlarged = enlarge_pipe();
  static_cast<void>(enlarged);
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
  Pending& buffer = pending();
  // A text as large as a block goes out as it stands, after what was
  // gathered before it: copying it first would only cost time.
  if (text.size() >= kBlockSize / 2) {
    flush_output();
    write_all(text.data(), text.size());
    remember(text);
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
  const std::string_view written(buffer.bytes.get(), buffer.size);
  write_all(written.data(), written.size());
  remember(written);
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
