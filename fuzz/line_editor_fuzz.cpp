// The line editor on any keys. The first two bytes choose the terminal's
// width (1 to 256 columns) and the character set (UTF-8 or 8-bit), the rest
// are the keys as they arrive. What the editor promises: the line never
// holds more than its capacity, only whole characters and nothing a
// terminal would obey instead of showing (C0, DEL, C1), the cursor stays in
// the line, an end of input comes only from an empty line; and what it
// draws, played on a model of the terminal's row, is the window of the line
// that holds the cursor, written without ever reaching the row's last
// column, where the terminal would wrap.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.hpp"
#include "console/line_editor.hpp"
#include "fuzz/fuzz_check.hpp"
#include "tests/support/reference_utf8.hpp"
#include "tests/support/terminal_row.hpp"

namespace veldo::fuzz {
namespace {

// Bytes of the character at `at`: the editor keeps whole characters, so a
// UTF-8 lead byte tells the length.
std::size_t character_length(std::string_view bytes, std::size_t at, bool utf8) {
  return utf8 ? test_support::reference_lead_length(static_cast<unsigned char>(bytes[at])) : 1;
}

std::vector<std::string> characters_of(std::string_view bytes, bool utf8) {
  std::vector<std::string> characters;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = character_length(bytes, at, utf8);
    require(at + length <= bytes.size(), "the line ends with a whole character");
    characters.emplace_back(bytes.substr(at, length));
    at += length;
  }
  return characters;
}

void check_line(const LineState& line) {
  require(line.bytes.size() <= kLineCapacity, "the line stays within its capacity");
  const std::vector<std::string> characters = characters_of(line.bytes, line.utf8);
  require(line.cursor <= characters.size(), "the cursor stays in the line");
  for (const std::string& c : characters) {
    const auto lead = static_cast<unsigned char>(c[0]);
    require(lead >= 0x20 && lead != 0x7f, "no C0 control or DEL in the line");
    if (!line.utf8) {
      require(lead < 0x80 || lead >= 0xa0, "no C1 control in an 8-bit line");
      continue;
    }
    if (c.size() == 1) {
      require(lead < 0x80, "a one-byte UTF-8 character is ASCII");
      continue;
    }
    std::uint32_t code_point = 0;
    std::size_t length = 0;
    require(test_support::reference_decode_utf8(c, code_point, length) && length == c.size() &&
                code_point >= 0xa0,
            "a UTF-8 character is well formed, shortest, and no C1 control");
  }
}

void check_drawing(const LineState& line, const test_support::TerminalRow& row) {
  require(!row.unknown_byte, "the drawing holds no control but CR and ESC [ K");
  require(!row.wrapped, "no character is written into the row's last column");
  const std::vector<std::string> characters = characters_of(line.bytes, line.utf8);
  require(line.first_shown <= line.cursor, "the window begins at or before the cursor");
  require(row.cursor == line.cursor - line.first_shown, "the row's cursor is the line's");
  for (std::size_t column = 0; column < row.cells.size(); ++column) {
    const std::size_t index = line.first_shown + column;
    const std::string expected =
        column + 1 < row.cells.size() && index < characters.size() ? characters[index] : "";
    require(row.cells[column] == expected, "the row shows the window of the line");
  }
}

}  // namespace
}  // namespace veldo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veldo;
  if (size < 2) return 0;
  const std::size_t columns = std::size_t{data[0]} + 1;
  LineState line;
  line.utf8 = (data[1] & 1) == 0;
  EditingRules rules;
  if ((data[1] & 2) != 0) {
    // stty erase '#' kill '@' werase ^B eof ^Z, the characters turned from
    // printable ones into editing ones.
    rules = EditingRules{'#', '@', 0x02, 0x1a};
  }
  test_support::TerminalRow row(columns);
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  while (!rest.empty()) {
    KeyPress key;
    if (!decode_key(rest, true, key)) decode_key(rest, false, key);
    const bool was_empty = line.bytes.empty();
    const LineOutcome outcome = edit_line(line, key, rest.substr(0, key.length), rules);
    rest.remove_prefix(key.length);
    fuzz::check_line(line);
    if (outcome == LineOutcome::end_of_input) {
      fuzz::require(was_empty && line.bytes.empty(), "only an empty line ends the input");
    }
    row.receive(draw_line(line, columns), line.utf8);
    fuzz::check_drawing(line, row);
    // Now and then the screen is lost, as after a stop.
    if (key.code == 0x1a && outcome == LineOutcome::editing) {
      forget_drawing(line);
      row.cells.assign(columns, "");
      row.cursor = 0;
    }
  }
  return 0;
}
