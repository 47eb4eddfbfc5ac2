#pragma once

namespace veldo {

// Prepares the console for one run; call once before any other console
// operation. SIGPIPE is ignored, so that a write to a pipe without a reader
// fails with EPIPE and the run is ended by the output (output_device.hpp),
// with the terminal's mode put back first. When
// standard input is a terminal its mode is saved here, and a signal that
// ends or stops the process puts that mode back first.
void open_console();

// Puts out what is still gathered and leaves the terminal in the mode it
// had at open_console. Keys typed and not read stay queued for the shell.
void close_console();

}  // namespace veldo
