#pragma once

#include <string>
#include <vector>

namespace veldo {

// A run started with arguments, which never reads a number nor clears the
// screen: exactly one of --version and --help (or the platform's own help
// switch) writes its text to standard output and gives 0; anything else
// gives one line on standard error that names the first argument refused
// and 1, the status of a refused line, with nothing on standard output.
// `arguments` holds one or more, the program's name left out.
int answer_arguments(const std::vector<std::string>& arguments);

}  // namespace veldo
