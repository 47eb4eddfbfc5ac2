/*
 * Copies the arguments into owned strings and accepts no platform help switch.
 */
#include "console/command_line.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace veldo {

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  // Skips argv[0], so argc 0 or 1 gives an empty list.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

bool is_platform_help_switch(std::string_view /*argument*/) { return false; }

}  // namespace veldo
