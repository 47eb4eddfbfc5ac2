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

#include "console/line_editor.hpp"

namespace veldo {

enum class TerminalPhase {
  saved,     // title and prompt, and the line at a terminal without escape
             // sequences: the terminal's own editing and echo
  program,   // the line, typed with the program's own editor, and from there to
             // the exit: no echo or editing by the terminal, each key readable the
             // moment it is typed; Ctrl+C, Ctrl+\ and Ctrl+Z work
  key_read,  // inside read_key: Ctrl+C, Ctrl+S, Ctrl+V, Enter are bytes as
             // well; Ctrl+\ and Ctrl+Z still end and stop the program
};

// Saves the mode of standard input when it is a terminal. Call once, before
// any other function here; the handlers that put the mode back when a
// signal ends or stops the process come after it (signals.hpp).
void save_terminal_mode();

// True when standard input is a terminal whose mode was saved.
bool input_is_terminal();

// The phase whose mode the terminal is in; `saved` when it is no terminal.
TerminalPhase terminal_phase();

// The saved mode's erase, kill, word-erase and end-of-input characters,
// for the program's own line editor; and whether that mode echoes (a user
// who turned echo off sees no typed line drawn either).
EditingRules saved_editing_rules();
bool saved_mode_echoes();

// Puts the terminal in the mode of `phase`. Returns false when the mode
// cannot be set; true, touching nothing, when standard input is no terminal.
bool set_terminal_phase(TerminalPhase phase);

// For the signal handlers only, and async-signal-safe: the saved mode put
// back, when the run had changed it; and, once the program is continued
// after a stop, the terminal's mode of now taken as the saved one (while
// stopped the shell owned the terminal, and the user may have changed its
// mode) with the phase's mode derived from it again.
void put_back_saved_mode();
void take_mode_again_after_stop();

}  // namespace veldo
