#include "console/input.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "console/character_set.hpp"
#include "console/input_queue.hpp"
#include "console/key_decoder.hpp"
#include "console/line_editor.hpp"
#include "console/output.hpp"
#include "console/posix/signals.hpp"
#include "console/posix/terminal_display.hpp"
#include "console/posix/terminal_mode.hpp"

namespace veldo {
namespace {

// The terminal is in its canonical mode, reading the line: a Ctrl+D there
// ends the line, not the input.
bool reading_line = false;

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

enum class InputWait {
  ready,  // standard input has a byte, or something to say about its end
  timed_out,
  continued,  // the program was stopped and continued since `continuations_seen`
  resized,    // the terminal changed its size since `*resizes_seen`
};

// Waits up to `timeout_ms` (-1: no limit) until standard input is ready,
// or until the program has been continued after a stop, or, unless
// `resizes_seen` is nullptr, until the terminal has changed its size; the
// count seen is then brought up to date. Retries on EINTR.
InputWait wait_for_input(int timeout_ms, int& continuations_seen, int* resizes_seen) {
  // SIGTSTP and SIGWINCH are held off from the look at the counts to the
  // start of the poll, and ppoll lets them in atomically: a stop or a
  // resize in between still ends the poll, instead of leaving it blind to
  // it until a key comes.
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGTSTP);
  sigaddset(&held, SIGWINCH);
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &held, &previous);
  sigset_t open = previous;
  sigdelset(&open, SIGTSTP);
  sigdelset(&open, SIGWINCH);
  timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
  InputWait result = InputWait::ready;
  for (;;) {
    if (const int now = continuations(); now != continuations_seen) {
      continuations_seen = now;
      result = InputWait::continued;
      break;
    }
    if (const int now = resizes(); resizes_seen != nullptr && now != *resizes_seen) {
      *resizes_seen = now;
      result = InputWait::resized;
      break;
    }
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const int ready = ppoll(&fd, 1, timeout_ms < 0 ? nullptr : &limit, &open);
    if (ready > 0) break;
    if (ready == 0) {
      result = InputWait::timed_out;
      break;
    }
    // A descriptor that poll refuses is one that read refuses too: the
    // read that follows finds out.
    if (errno != EINTR) break;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

// Blocks until standard input is ready, or until `timeout_ms` (-1: no
// limit) has passed, which is the false result. When the program is
// stopped and continued meanwhile, `draw_again` puts back what the wait
// shows, and the wait goes on; when the terminal changes its size and
// `resizes_seen` is given, `lay_out_again` does.
template <typename DrawAgain, typename LayOutAgain>
bool wait_readable(int timeout_ms, int& continuations_seen, int* resizes_seen, DrawAgain draw_again,
                   LayOutAgain lay_out_again) {
  for (;;) {
    switch (wait_for_input(timeout_ms, continuations_seen, resizes_seen)) {
      case InputWait::ready: return true;
      case InputWait::timed_out: return false;
      case InputWait::continued: draw_again(); break;
      case InputWait::resized: lay_out_again(); break;
    }
  }
}

// A wait whose message the terminal keeps through a resize by itself.
template <typename DrawAgain>
bool wait_readable(int timeout_ms, int& continuations_seen, DrawAgain draw_again) {
  return wait_readable(timeout_ms, continuations_seen, nullptr, draw_again, [] {});
}

// After a stop the shell has had the screen: the message of the wait goes
// on the terminal again, on a row of its own.
void draw_last_line_again() {
  if (!input_is_terminal()) return;
  std::string text(1, '\r');
  text += last_output_line();
  write_to_terminal(text);
}

// The line typed at a terminal with the program's own editor. One byte is
// read at a time, so that whatever follows the line's end stays in the
// terminal's queue, where the key waits find it and, after the exit, the
// shell. Each byte of an escape sequence or a UTF-8 character thus comes
// in a read of its own: a key is whole once the decoder says so.
std::string edit_line_at_terminal(std::size_t max_kept, int continuations_seen) {
  InputQueue& in = input_queue();
  LineState line;
  line.utf8 = terminal_is_utf8();
  const EditingRules rules = saved_editing_rules();
  const bool echo = saved_mode_echoes();
  const auto show = [&](std::string_view after) {
    if (!echo) return;
    std::string text = draw_line(line, terminal_columns());
    text += after;
    write_to_terminal(text);
  };
  const auto draw_again = [&] {
    forget_drawing(line);
    draw_last_line_again();
    show("");
  };
  // A new width moves the window over the line, and the terminal itself
  // may have cut the row: the row is blanked and the window written whole,
  // at once, so that it never shows what the line does not hold.
  int resizes_seen = resizes();
  const auto lay_out_again = [&] {
    if (!echo) return;
    forget_drawing(line);
    std::string text = "\r\x1b[K";
    text += draw_line(line, terminal_columns());
    write_to_terminal(text);
  };
  LineOutcome outcome = LineOutcome::editing;
  while (outcome == LineOutcome::editing && !in.at_end) {
    KeyPress key;
    if (in.unread().empty() || !decode_key(in.unread(), true, key)) {
      const bool key_begun = !in.unread().empty();
      // A paste arrives faster than it could be drawn key by key: the row
      // is drawn once nothing more is waiting.
      if (!key_begun && !descriptor_ready(0)) show("");
      if (wait_readable(key_begun ? kRestOfKeyMs : -1, continuations_seen, &resizes_seen,
                        draw_again, lay_out_again)) {
        if (fill(1) || !key_begun) continue;
      }
      // Nothing more of this key came: what did is one key.
      static_cast<void>(decode_key(in.unread(), false, key));
    }
    outcome = edit_line(line, key, in.unread().substr(0, key.length), rules);
    in.consume(key.length);
  }
  // Enter moves to the next row, as the terminal's own echo of it would.
  show(outcome == LineOutcome::entered ? "\n" : "");
  if (line.bytes.size() > max_kept) line.bytes.resize(max_kept);
  return line.bytes;
}

}  // namespace

std::string read_line(std::size_t max_kept) {
  const int continuations_seen_at_start = continuations();
  // The program's own editor where the terminal takes escape sequences;
  // elsewhere the terminal's canonical mode, whose editing is the driver's.
  // The editor's mode is set before the prompt goes out, so that no key
  // typed after the prompt is seen meets the canonical mode: there a
  // Ctrl+D would become a NUL byte in the queue (n_tty's mark of an end of
  // input), and the line would not end.
  if (input_is_terminal() && terminal_takes_escape_sequences() && terminal_display_available() &&
      set_terminal_phase(TerminalPhase::program)) {
    flush_output();
    return edit_line_at_terminal(max_kept, continuations_seen_at_start);
  }
  flush_output();
  int continuations_seen = continuations_seen_at_start;
  reading_line = true;
  std::string line = take_line(input_queue(), max_kept, [&continuations_seen] {
    // The terminal dropped the unfinished line at the stop; the prompt
    // goes up again for it to be typed anew.
    if (input_is_terminal()) wait_readable(-1, continuations_seen, draw_last_line_again);
    return fill(kReadChunk);
  });
  reading_line = false;
  // From here to the exit keys are neither echoed nor edited, and each is
  // visible to the waits the moment it is typed. Should the mode refuse to
  // change, the waits still end, at the latest on Enter.
  static_cast<void>(set_terminal_phase(TerminalPhase::program));
  return line;
}

bool key_pending() { return queue_has_key(input_queue()) || descriptor_ready(0); }

void wait_for_key() {
  int continuations_seen = continuations();
  flush_output();
  while (!key_pending()) wait_readable(-1, continuations_seen, draw_last_line_again);
}

int read_key() {
  InputQueue& in = input_queue();
  int code = kEndOfInput;
  if (take_kept_code(in, code)) return code;
  int continuations_seen = continuations();
  const TerminalPhase previous = terminal_phase();
  if (!set_terminal_phase(TerminalPhase::key_read)) return kEndOfInput;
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
  if (!in.unread().empty() ||
      (must_read && wait_readable(-1, continuations_seen, draw_last_line_again) && fill(chunk))) {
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
  if (!set_terminal_phase(previous)) return kEndOfInput;
  return code;
}

}  // namespace veldo
