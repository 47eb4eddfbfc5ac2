#pragma once

namespace veldo {

// Blanks the terminal's screen and its scrollback and puts the cursor in the
// top-left corner. Writes nothing when standard output is not a terminal:
// a pipe or a file gets only the program's texts.
void clear_screen();

}  // namespace veldo
