#include "app/run_program.hpp"
#include "console/session.hpp"

int main() {
  veldo::open_console();
  const int status = veldo::run_program();
  veldo::close_console();
  return status;
}
