#pragma once
// What the line and the keys share on every platform: the bytes read from
// standard input and not consumed yet, the code that read_key owes to its
// next call, and whether the input has ended.
//
// The rules here are the program's, not the platform's: the line ends at
// its first LF, a CR right before that LF belongs to the line end, and only
// the first bytes of the line are kept; a kept code, an unread byte or the
// end of input is a key that every wait meets at once; read_key gives
// kEndOfInput once the input has ended.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "console/input.hpp"
#include "console/key_decoder.hpp"

namespace veldo {

// The most that one read of a pipe or a file takes: few system calls for a
// large paste, and a bound on what one read adds to the queue.
inline constexpr std::size_t kReadChunk = 64 * 1024;

struct InputQueue {
  std::string bytes;  // read and not consumed yet, from `start` on
  std::size_t start = 0;
  bool at_end = false;              // end of input, or an input that cannot be read
  int kept_code = kNoExtendedCode;  // a key code that read_key owes to its next call

  std::string_view unread() const { return std::string_view(bytes).substr(start); }
  void consume(std::size_t count);
};

// The one queue of the process: standard input has one reader.
InputQueue& input_queue();

// True when the queue itself holds a key for the next wait: a kept code,
// an unread byte, or the end of input. O(1).
bool queue_has_key(const InputQueue& in);

// When a code is kept, hands it out (the second half of a key without a
// character) and returns true; false, touching nothing, otherwise.
bool take_kept_code(InputQueue& in, int& code);

// The code of `key` now, its extended code kept for the next call.
int hand_out(InputQueue& in, const KeyPress& key);

// Reads one line from the queue: its bytes up to the first LF, which is
// consumed, without a CR right before that LF. When the queue has no LF,
// `fill` is called to append more bytes and returns false when none came:
// the line then holds what was read. At most `max_kept` bytes are kept, so
// a line of any length costs O(max_kept) memory.
std::string take_line(InputQueue& in, std::size_t max_kept, const std::function<bool()>& fill);

}  // namespace veldo
