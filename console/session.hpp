#pragma once

namespace veldo {

// Prepares the console for one run; call once before any other console
// operation. A closed reader of standard output must not kill the program:
// its writes are given up and the run goes on to its exit status.
void open_console();

// Puts out what is still gathered and leaves the console as it was found.
void close_console();

}  // namespace veldo
