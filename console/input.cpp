#include "console/input.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <poll.h>
#include <unistd.h>

#include "console/input_queue.hpp"
#include "console/key_decoder.hpp"
#include "console/output.hpp"
#include "console/terminal_mode.hpp"

namespace veldo {
namespace {

// The terminal is in its canonical mode, reading the line: a Ctrl+D there
// ends the line, not the input.
bool reading_line = false;

constexpr std::size_t kReadChunk = 64 * 1024;

// How long the rest of a key may take after its first byte: a terminal sends
// a whole escape sequence at once, and a lone ESC is the Escape key when
// nothing follows within this time (vim's ttimeoutlen is 100 ms as well).
constexpr int kRestOfKeyMs = 100;

// One read(2) of at most `max_bytes` into the buffer; blocks until at least
// one byte is there. Returns false when nothing was read. The end of input
// is kept as such except where a terminal's Ctrl+D ended one canonical read:
// the terminal still gives keys after it.
bool fill(std::size_t max_bytes) {
  InputQueue& in = input_queue();
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, chunk, std::min(max_bytes, sizeof chunk));
    if (got > 0) {
      in.bytes.append(chunk, static_cast<std::size_t>(got));
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    // A descriptor left non-blocking by whoever shares it has no byte yet;
    // that is not the end of input, so wait for the byte as a read would.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd fd{STDIN_FILENO, POLLIN, 0};
      ::poll(&fd, 1, -1);
      continue;
    }
    if (!(got == 0 && input_is_terminal() && reading_line)) in.at_end = true;
    return false;
  }
}

// Standard input has a byte, or has something to say about its end.
// POLLHUP, POLLERR and POLLNVAL count as much as POLLIN: the next read
// returns at once, so a wait must not go on.
bool descriptor_ready(int timeout_ms) {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&fd, 1, timeout_ms);
    if (ready >= 0) return ready > 0 && fd.revents != 0;
    if (errno != EINTR) return true;  // a descriptor poll refuses is one read refuses too
  }
}

}  // namespace

std::string read_line(std::size_t max_kept) {
  flush_output();
  reading_line = true;
  std::string line = take_line(input_queue(), max_kept, [] { return fill(kReadChunk); });
  reading_line = false;
  // From here to the exit keys are neither echoed nor edited, and each is
  // visible to the waits the moment it is typed. Should the mode refuse to
  // change, the waits still end, at the latest on Enter.
  static_cast<void>(set_terminal_phase(TerminalPhase::program));
  return line;
}

bool key_pending() {
  return queue_has_key(input_queue()) || descriptor_ready(0);
}

void wait_for_key() {
  flush_output();
  while (!key_pending()) descriptor_ready(-1);
}

int read_key() {
  InputQueue& in = input_queue();
  int code = kEndOfInput;
  if (take_kept_code(in, code)) return code;
  const TerminalPhase previous = terminal_phase();
  if (!set_terminal_phase(TerminalPhase::key_read)) return -1;
  // At a terminal one byte is read at a time, so the bytes after this key
  // stay in the terminal's queue, where the next wait, or the shell after
  // the exit, finds them.
  const std::size_t chunk = input_is_terminal() ? 1 : kReadChunk;
  // A key already in the buffer, or the end of input, ends the pause
  // without a wait; only a read that may block must find the screen up to
  // date. A long report through a pipe meets its pauses with the keys
  // buffered, and flushing at each would cost a write per twenty lines.
  const bool must_read = in.unread().empty() && !in.at_end;
  if (must_read) flush_output();
  if (!in.unread().empty() || (must_read && fill(chunk))) {
    KeyPress key;
    while (!decode_key(in.unread(), !in.at_end, key)) {
      flush_output();
      if (!descriptor_ready(kRestOfKeyMs) || !fill(chunk)) {
        static_cast<void>(decode_key(in.unread(), false, key));
        break;
      }
    }
    in.consume(key.length);
    code = hand_out(in, key);
  }
  if (!set_terminal_phase(previous)) return -1;
  return code;
}

}  // namespace veldo
