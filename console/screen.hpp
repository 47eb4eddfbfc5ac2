#pragma once

namespace veldo {

// Blanks the terminal's screen and its scrollback and puts the cursor in the
// top-left corner. Writes nothing when standard output is not a terminal
// (a pipe or a file gets only the program's texts), nor at a terminal that
// takes no escape sequences (TERM=dumb or unset).
void clear_screen();

}  // namespace veldo
