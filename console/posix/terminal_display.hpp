#pragma once
// The terminal at standard input as a display: where the typed line is
// echoed and where a wait draws its message again after a stop. That is the
// terminal itself, never standard output, which may be a pipe or a file
// whose bytes must be the program's texts alone.

#include <cstddef>
#include <string_view>

namespace veldo {

// False for a terminal that takes no escape sequence: TERM is "dumb", empty
// or unset (as ninja and GCC decide). Such a terminal gets none, the
// clearing included, and the line is typed in its own canonical mode.
bool terminal_takes_escape_sequences();

// The rule above for a TERM value; nullptr is an unset TERM.
bool takes_escape_sequences(const char* term);

// True when the terminal at standard input can be written to: standard
// input itself when it is open for reading and writing, as a login
// terminal is, else the same terminal opened by its name.
bool terminal_display_available();

// Writes to that terminal. A failure is given up silently: the echo is no
// part of the program's output, and a terminal that goes away hangs up,
// which ends the run by SIGHUP.
void write_to_terminal(std::string_view bytes);

// The terminal's width in columns; 80 when it does not say.
std::size_t terminal_columns();

}  // namespace veldo
