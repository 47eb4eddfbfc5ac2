#include "console/output_device.hpp"

#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/posix/write_fully.hpp"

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

}  // namespace

void write_to_standard_output(std::string_view text) {
  static const bool enlarged = enlarge_pipe();
  static_cast<void>(enlarged);
  write_fully(STDOUT_FILENO, text);
}

}  // namespace veldo
