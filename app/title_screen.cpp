#include "app/title_screen.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "console/character_set.hpp"
#include "console/output.hpp"
#include "console/screen.hpp"

namespace veldo {
namespace {

// The logo's letters, 5 rows of 8 cells each; '#' is a filled cell. Every
// stroke is two cells wide or more, so the letters stay legible on a
// terminal whose cells are twice as tall as wide.
constexpr std::size_t kLetterRows = 5;
constexpr std::size_t kLetterColumns = 8;
constexpr std::string_view kLetters[][kLetterRows] = {
    {"##    ##", "##    ##", "##    ##", " ##  ## ", "  ####  "},  // V
    {"########", "##      ", "######  ", "##      ", "########"},  // E
    {"##      ", "##      ", "##      ", "##      ", "########"},  // L
    {"######  ", "##    ##", "##    ##", "##    ##", "######  "},  // D
    {" ###### ", "##    ##", "##    ##", "##    ##", " ###### "},  // O
};
static_assert(std::all_of(std::begin(kLetters), std::end(kLetters), [](const auto& letter) {
  return std::all_of(std::begin(letter), std::end(letter),
                     [](std::string_view cells) { return cells.size() == kLetterColumns; });
}));
constexpr std::string_view kLogoIndent = "          ";  // 10 columns
constexpr std::string_view kLetterGap = "     ";        // 5 columns

std::string logo_row(std::size_t row) {
  std::string cells(kLogoIndent);
  for (std::size_t letter = 0; letter < std::size(kLetters); ++letter) {
    if (letter > 0) cells += kLetterGap;
    cells += kLetters[letter][row];
  }
  // The row ends at its last filled cell; inner spaces stay.
  cells.erase(cells.find_last_not_of(' ') + 1);

  std::string text = "\n\r";
  for (const char cell : cells) {
    if (cell == '#') {
      text += full_block_glyph();
    } else {
      text += ' ';
    }
  }
  return text;
}

// The frame stands 15 columns in and is 49 wide: an asterisk, 47 columns of
// text area, an asterisk.
constexpr std::string_view kFrameIndent = "\n\r               ";
constexpr std::size_t kFrameInside = 47;

// Centres `text` in the frame; when the spaces cannot be shared evenly the
// odd one goes after the text. A text wider than the frame is cut at its
// edge, so that the frame stays closed.
std::string frame_row(std::string_view text) {
  text = text.substr(0, kFrameInside);
  const std::size_t before = (kFrameInside - text.size()) / 2;
  const std::size_t after = kFrameInside - text.size() - before;
  std::string row(kFrameIndent);
  row += '*';
  row.append(before, ' ');
  row += text;
  row.append(after, ' ');
  row += '*';
  return row;
}

std::string border_row() {
  std::string row(kFrameIndent);
  // Stars in every other column, from the frame's left edge to its right:
  // the frame's width is odd, so both edges hold one.
  static_assert((kFrameInside + 2) % 2 == 1);
  row += '*';
  for (std::size_t column = 2; column < kFrameInside + 2; column += 2) row += " *";
  return row;
}

// The credit of the project, letter-spaced: one space between letters,
// three between words.
constexpr std::string_view kCredit = "P R O G E T T O   V E L D O";
constexpr std::string_view kWebAddress = "www.veldo.example.org";
constexpr std::string_view kYearsAndPlace = "2025-2026  Trieste";

}  // namespace

void show_title_screen() {
  clear_screen();
  write_text("\n\n");
  write_text("\n\r");
  for (std::size_t row = 0; row < kLetterRows; ++row) write_text(logo_row(row));
  write_text("\n\r");
  write_text("\n\r");
  write_text(border_row());
  // Each text of the frame has an empty row above it, and the last one
  // below it as well.
  const std::string empty = frame_row("");
  for (const std::string_view text :
       {std::string_view("a cura di"), kCredit, kWebAddress, kYearsAndPlace}) {
    write_text(empty);
    write_text(frame_row(text));
  }
  write_text(empty);
  write_text(border_row());
  write_text("\n\r");
  write_text("\n\r");
}

}  // namespace veldo
