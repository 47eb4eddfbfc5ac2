#pragma once
// The command line, as the program's own platform gives it.

#include <string>
#include <string_view>
#include <vector>

namespace veldo {

// The arguments that the program was started with, its own name left out,
// each as UTF-8. Under Linux they are main's bytes as they came. Under
// Windows they are read again from the command line's UTF-16 and split by
// the system's own rule (CommandLineToArgvW): main's copies are in the ANSI
// code page, which loses every character it cannot hold.
std::vector<std::string> command_line_arguments(int argc, char** argv);

// Whether `argument` asks for help in the platform's own way, beside the
// --help that every platform takes: "/?" under Windows, as its own commands
// take it; nothing under Linux, where "/?" is a path like any other.
bool is_platform_help_switch(std::string_view argument);

}  // namespace veldo
