#pragma once
// What each platform's console output provides to the gathered output of
// output.cpp: the one place where bytes leave the program.

#include <cstddef>
#include <string_view>

namespace veldo {

// The blocks that the gathered output hands over, and so the most that one
// write of either platform is given. Large enough that a report of tens of
// thousands of pairs costs a few hundred system calls, small enough to stay
// in cache.
inline constexpr std::size_t kOutputBlockSize = 128 * 1024;

// Writes the program's texts to standard output as the platform shows
// them: as they stand on a terminal, a pipe or a file under Linux; in text
// mode (LF as CR LF), as UTF-16 at a console, under Windows.
//
// Returns only once every byte is written. A write that fails ends the run
// then and there, with the console's input mode put back: a reader that
// has gone ends it silently, as it ends cat (under Linux by SIGPIPE, under
// Windows with kReaderGoneStatus); any other failure with one line on
// standard error that names it, and kOutputLostStatus. Nothing the program
// would still show, and no wait for a key, makes sense once its output is
// lost.
void write_to_standard_output(std::string_view text);

}  // namespace veldo
