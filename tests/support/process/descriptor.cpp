/*
 * Closes an owned descriptor when another replaces it, and builds pipes clear of 0, 1 and 2.
 */
#include "tests/support/process/descriptor.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace veldo::test_support {

void Descriptor::reset(int fd) {
  // Given the number already owned, it must stay open.
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

int lift_descriptor(int fd) {
  if (fd < 0) return fd;
  const int lifted = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return lifted;
}

bool open_pipe(Descriptor& read_end, Descriptor& write_end) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  read_end.reset(lift_descriptor(fds[0]));
  write_end.reset(lift_descriptor(fds[1]));
  // A lift that failed left -1 in its end.
  return read_end.is_open() && write_end.is_open();
}

}  // namespace veldo::test_support
