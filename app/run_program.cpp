#include "app/run_program.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/title_screen.hpp"
#include "console/input.hpp"
#include "console/output.hpp"
#include "decomposition/decompose.hpp"
#include "numbers/decimal.hpp"

namespace veldo {
namespace {

// No accepted line is longer than the largest number's digits; keeping one
// more byte than that keeps every verdict, whatever the length of the line.
constexpr std::size_t kLineBytesKept = kLargestNumberDigits + 1;

constexpr int kDecomposed = 0;
constexpr int kRejected = 1;

// The closing prompt is left on screen while the wait runs; the key that
// ends the wait is not read, it stays queued for whoever reads next.
void close_with_key_wait(std::string_view prompt) {
  write_text(prompt);
  wait_for_key();
}

}  // namespace

int run_program() {
  show_title_screen();
  write_text("\n\r Immettere un intero positivo minore di 9.000.000.000.000.000.000 ---> \n\n\r");
  const std::string line = read_line(kLineBytesKept);

  // parse_number accepts "0"; zero has no place in the report, so it is
  // turned away here with the same message as every malformed line.
  std::uint64_t n = 0;
  if (line == "0" || !parse_number(line, n)) {
    write_text("\n\n\r ERRORE DI INPUT!");
    close_with_key_wait("\n\n\r Premere un tasto qualsiasi per terminare...\n");
    return kRejected;
  }

  decompose(n);
  close_with_key_wait("\n\r Premere un tasto qualsiasi per terminare...\n");
  return kDecomposed;
}

}  // namespace veldo
