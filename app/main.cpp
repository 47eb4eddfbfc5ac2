#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/run_program.hpp"
#include "console/command_line.hpp"
#include "console/session.hpp"

int main(int argc, char** argv) {
  veldo::open_console();
  // The number is never an argument: without one the run is the whole
  // program, and with one it only answers the arguments.
  const std::vector<std::string> arguments = veldo::command_line_arguments(argc, argv);
  const int status = arguments.empty() ? veldo::run_program() : veldo::answer_arguments(arguments);
  veldo::close_console();
  return status;
}
