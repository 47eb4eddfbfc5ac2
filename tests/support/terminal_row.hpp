#pragma once
// One row of a terminal, as far as the line editor's drawing needs one: CR
// goes to the first column, ESC [ K erases to the row's end, and every
// other character takes one column. A character written into the last
// column counts as a wrap, which the drawing must never cause (the
// terminal would move to the next row), and any other control byte is
// recorded as unknown.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/reference_utf8.hpp"

namespace veldo::test_support {

struct TerminalRow {
  std::vector<std::string> cells;  // one character a column, "" where blank
  std::size_t cursor = 0;
  bool wrapped = false;
  bool unknown_byte = false;

  explicit TerminalRow(std::size_t columns) : cells(columns) {}

  // `utf8`: a character is a lead byte and its continuation bytes; else
  // every byte is a character of its own.
  void receive(std::string_view bytes, bool utf8 = true) {
    for (std::size_t at = 0; at < bytes.size();) {
      if (bytes[at] == '\r') {
        cursor = 0;
        ++at;
      } else if (bytes.substr(at, 3) == "\x1b[K") {
        for (std::size_t c = cursor; c < cells.size(); ++c) cells[c].clear();
        at += 3;
      } else if (static_cast<unsigned char>(bytes[at]) < 0x20 || bytes[at] == 0x7f) {
        unknown_byte = true;
        ++at;
      } else {
        std::size_t length = 1;
        while (utf8 && at + length < bytes.size() &&
               reference_is_continuation(static_cast<unsigned char>(bytes[at + length]))) {
          ++length;
        }
        if (cursor + 1 >= cells.size()) wrapped = true;
        if (cursor < cells.size()) cells[cursor] = std::string(bytes.substr(at, length));
        ++cursor;
        at += length;
      }
    }
  }

  // What the row shows, without the blanks at its end.
  std::string text() const {
    std::string all;
    for (const std::string& cell : cells) all += cell.empty() ? " " : cell;
    return all.substr(0, all.find_last_not_of(' ') + 1);
  }
};

}  // namespace veldo::test_support
