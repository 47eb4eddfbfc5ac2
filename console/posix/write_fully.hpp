#pragma once
// One write of the terminal side that does not stop halfway.

#include <cerrno>
#include <cstddef>
#include <string_view>

#include <poll.h>
#include <unistd.h>

namespace veldo {

// Writes all of `bytes` to `fd` unless the descriptor refuses them: EINTR
// and partial writes are retried, and a descriptor left non-blocking by
// whoever shares it, full for now rather than failed, is waited for until
// it takes bytes again. Returns 0 once everything is written, else the
// errno of the write that failed; the rest is not written.
inline int write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A reader that goes meanwhile wakes the poll too (POLLERR), and
        // the write that follows reports it.
        pollfd ready{fd, POLLOUT, 0};
        ::poll(&ready, 1, -1);
        continue;
      }
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace veldo
