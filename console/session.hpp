#pragma once

namespace veldo {

// Prepares the console for one run; call once before any other console
// operation. A closed reader of standard output must not kill the program:
// its writes are given up and the run goes on to its exit status. When
// standard input is a terminal its mode is saved here, and a signal that
// ends or stops the process puts that mode back first.
void open_console();

// Puts out what is still gathered and leaves the terminal in the mode it
// had at open_console. Keys typed and not read stay queued for the shell.
void close_console();

}  // namespace veldo
