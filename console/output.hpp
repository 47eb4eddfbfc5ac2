#pragma once
// Console text output.
//
// Bytes go to standard output exactly as given: on a terminal its own
// output processing turns each LF into CR LF. Texts are gathered in memory
// and written in large blocks; flush_output() puts everything on screen and
// is called before every read, every wait and the exit, so nothing the user
// must see is ever held back while the program waits.

#include <string_view>

namespace veldo {

void write_text(std::string_view text);

// Writes out everything gathered so far. A failed write (closed pipe, full
// disk) is given up silently: the run goes on and its exit status stays.
void flush_output();

}  // namespace veldo
