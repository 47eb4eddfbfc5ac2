#pragma once
// The modes of the terminal at standard input, and their restoration.
//
// The mode the terminal had at start is saved once and every mode of the run
// is derived from that copy, so that putting it back is exact whatever the
// user had set (stty). Modes are changed with TCSANOW, never TCSAFLUSH: keys
// typed ahead must survive every change, and the one that ends the closing
// wait must still be queued for the shell after the exit. Output processing
// (OPOST, ONLCR) is never touched: the terminal keeps turning LF into CR LF.
//
// When standard input is not a terminal, nothing here touches any mode and
// every operation succeeds.

namespace veldo {

enum class TerminalPhase {
  saved,     // title, prompt and the line: the terminal's own editing and echo
  program,   // from the line to the exit: no echo, no editing, Ctrl+C works
  key_read,  // inside read_key: every key, Ctrl+C included, is a byte
};

// Saves the mode of standard input when it is a terminal and installs the
// handlers that put it back when a signal ends or stops the process. Call
// once, before any other function here.
void save_terminal_mode();

// True when standard input is a terminal whose mode was saved.
bool input_is_terminal();

// Puts the terminal in the mode of `phase`. Returns false when the mode
// cannot be set; true, touching nothing, when standard input is no terminal.
bool set_terminal_phase(TerminalPhase phase);

}  // namespace veldo
