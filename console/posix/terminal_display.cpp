#include "console/posix/terminal_display.hpp"

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/posix/write_fully.hpp"

namespace veldo {
namespace {

constexpr std::size_t kDefaultColumns = 80;

int open_display() {
  if (::isatty(STDIN_FILENO) == 0) return -1;
  const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) return STDIN_FILENO;
  // Standard input opened for reading only (veldo < /dev/pts/3): the same
  // device, by its name. Not /dev/tty, which may be another terminal.
  const char* name = ::ttyname(STDIN_FILENO);
  if (name == nullptr) return -1;
  const int opened = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (opened < 0 || opened > STDERR_FILENO) return opened;
  // A closed standard output or error would be this number: the terminal
  // must not become the stream that was closed, whose writes must fail.
  const int moved = ::fcntl(opened, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(opened);
  return moved;
}

int display() {
  static const int fd = open_display();
  return fd;
}

}  // namespace

bool takes_escape_sequences(const char* term) {
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

bool terminal_takes_escape_sequences() {
  static const bool takes = takes_escape_sequences(std::getenv("TERM"));
  return takes;
}

bool terminal_display_available() { return display() >= 0; }

void write_to_terminal(std::string_view bytes) {
  const int fd = display();
  if (fd >= 0) static_cast<void>(write_fully(fd, bytes));
}

std::size_t terminal_columns() {
  winsize size{};
  if (display() >= 0 && ::ioctl(display(), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  return kDefaultColumns;
}

}  // namespace veldo
