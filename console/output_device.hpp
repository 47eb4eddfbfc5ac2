#pragma once
// What each platform's console output provides to the gathered output of
// output.cpp: the one place where bytes leave the program.

#include <string_view>

namespace veldo {

// Writes the program's texts to standard output as the platform shows
// them: as they stand on a terminal, a pipe or a file under Linux; in text
// mode (LF as CR LF), as UTF-16 at a console, under Windows. A write that
// fails is given up, with the rest of `text`.
void write_to_standard_output(std::string_view text);

}  // namespace veldo
