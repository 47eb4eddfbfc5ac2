#pragma once
// Console input: the typed line and the keys, from one buffer.
//
// The line and the key waits read the same standard input through the same
// buffer, so bytes that arrive together with the line (a paste, a pipe) are
// not lost: they are the keys that the next waits meet. Standard input may be
// a terminal, a pipe, a file, /dev/null or closed; none of them hangs a wait.

#include <cstddef>
#include <string>

namespace veldo {

// What read_key returns when no key can come any more.
inline constexpr int kEndOfInput = -1;

// Reads one line: the bytes up to the first LF, which is consumed; a CR right
// before that LF belongs to the line end. Nothing else is dropped or trimmed.
// End of input ends the line; at a terminal that is Ctrl+D, after which the
// terminal still gives keys. Only the first `max_kept` bytes are kept, so a
// line of any length costs constant memory. At a terminal the line is typed
// with the program's own editor (line_editor.hpp), echoed on the terminal
// itself and never into standard output; Ctrl+D on an empty line ends it
// there. At a terminal without escape sequences (TERM=dumb or unset) the
// terminal's own canonical editing and echo are used instead. Once the line
// is read, keys are no longer echoed and wait, unread, for key_pending and
// read_key. A stop and continuation (Ctrl+Z, fg) during this or any wait
// below draws the wait's last line of output again on the terminal.
std::string read_line(std::size_t max_kept);

// True when a key is waiting: a code kept by read_key, a byte already read,
// or standard input ready to give a byte or reporting its end. Consumes
// nothing and never blocks.
bool key_pending();

// Blocks in poll, without spinning, until key_pending() is true; consumes
// nothing, so at a terminal the key is still queued after the exit.
void wait_for_key();

// Reads one key press, without echo, and returns its code (see
// key_decoder.hpp): a character, or 0 for a key without one, whose PC
// keyboard code the next call returns at once. At a terminal Ctrl+C is the
// key 3 here, not a signal; the quit and suspend characters (Ctrl+\,
// Ctrl+Z) keep their signals. Returns kEndOfInput at the end of input, or
// when the input or the terminal's mode cannot be read or set.
int read_key();

}  // namespace veldo
