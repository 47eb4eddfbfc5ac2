#pragma once

namespace veldo {

// Clears the console and writes the title screen, the first thing a run
// shows: two blank lines, the logo VELDO in a block font, and the credits in
// a frame of asterisks.
void show_title_screen();

}  // namespace veldo
