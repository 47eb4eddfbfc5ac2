#include "console/output_device.hpp"

#include <cerrno>
#include <cstddef>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veldo {
namespace {

// A pipe as large as the kernel lets anyone make it without privileges
// (the default of /proc/sys/fs/pipe-max-size): the program runs that far
// ahead of a reader such as cat before it must wait for it.
constexpr int kPipeSize = 1024 * 1024;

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

void write_to_standard_output(std::string_view text) { write_all(text.data(), text.size()); }

}  // namespace veldo
