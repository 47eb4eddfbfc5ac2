/*
 * Makes writes to a readerless pipe fail with EPIPE; closing flushes gathered output.
 */
#include "console/session.hpp"

#include <csignal>

#include "console/output.hpp"

namespace veldo {

void open_console() {
  std::signal(SIGPIPE, SIG_IGN);
}

void close_console() {
  flush_output();
}

}  // namespace veldo
