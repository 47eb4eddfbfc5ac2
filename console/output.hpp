#pragma once
// Console text output.
//
// Bytes go to standard output exactly as given: on a terminal its own
// output processing turns each LF into CR LF. Texts are gathered in memory
// and written in large blocks; flush_output() puts everything on screen and
// is called before every read, every wait and the exit, so nothing the user
// must see is ever held back while the program waits.

#include <cstddef>
#include <string_view>

namespace veldo {

void write_text(std::string_view text);

// The room that output_space() gives.
inline constexpr std::size_t kMaxOutputSpace = 16 * 1024;

// Room for kMaxOutputSpace bytes after the text gathered so far, for a
// caller that composes its text in place; commit_output(size) then adds
// the first `size` bytes written there, size <= kMaxOutputSpace. The room
// is valid until the next call of any function here.
char* output_space();
void commit_output(std::size_t size);

// Writes out everything gathered so far. A write that fails ends the run
// there (output_device.hpp): a reader of standard output that has gone,
// silently, as it ends cat; any other failure (a full disk, an I/O error, a
// closed or read-only descriptor) with one line on standard error and
// kOutputLostStatus.
void flush_output();

// Writes `line` and a line end to standard error, at once and whole: a
// message for whoever started the program, apart from its output. Under
// Windows a console gets it as UTF-16, a pipe or a file as UTF-8 with CR LF.
// A standard error that fails leaves the exit status as the only message,
// so a failure here is not reported.
void write_error_line(std::string_view line);

// The exit status of a run whose standard output failed other than by
// losing its reader: apart from 0 (the report) and 1 (the input rejected),
// so that a script tells a lost report from either.
inline constexpr int kOutputLostStatus = 2;

// Under Windows, the exit status of a run whose reader of standard output
// has gone: the status that a POSIX shell reports for the Linux program,
// which SIGPIPE ends there.
inline constexpr int kReaderGoneStatus = 141;

// The last line of what was written out that shows more than spaces, and
// the line ends after it: " Immettere ... ---> \n\n\r" while the line is
// typed, the pause's or the closing wait's message while they wait. A wait
// draws it again after the program was stopped and continued.
std::string last_output_line();

}  // namespace veldo
