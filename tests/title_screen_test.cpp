/*
 * Checks the title screen's texts as character cells, with no terminal involved. Each test asks
 * title_screen_texts for the whole set, passing the text that draws one logo block, and then picks
 * rows by fixed index, so adding or moving a row shifts the indices used here. Logo rows first go
 * through cells_of, which makes string positions equal screen columns. The frame rows are compared
 * as plain bytes.
 */
#include <cstddef>
#include <regex>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "app/title_screen.hpp"

namespace veldo {
namespace {

// A logo row with each full block (U+2588, three bytes in UTF-8) turned into
// '#', so that one character is one cell.
std::string cells_of(const std::string& row) {
  const std::string block = "\u2588";
  std::string cells;
  // Bytes that do not begin a block are copied one at a time, so the leading "\n\r" and the spaces
  // come through unchanged.
  for (std::size_t at = 0; at < row.size();) {
    if (row.compare(at, block.size(), block) == 0) {
      cells += '#';
      at += block.size();
    } else {
      cells += row[at++];
    }
  }
  return cells;
}

constexpr std::string_view kFullBlock = "\u2588";

TEST(TitleScreen, LogoRowsFollowTheBlockFontRules) {
  const auto texts = title_screen_texts(kFullBlock);
  constexpr std::size_t kIndent = 10, kLetter = 8, kGap = 5, kLetters = 5;
  // 10 + 5 * 8 + 4 * 5 = 70 columns; the last letter covers columns 62 to 69, counted from 0.
  constexpr std::size_t kFullWidth = kIndent + kLetters * kLetter + (kLetters - 1) * kGap;
  for (std::size_t r = 0; r < 5; ++r) {
    SCOPED_TRACE("logo row " + std::to_string(r + 1));
    const std::string& text = texts[2 + r];
    ASSERT_EQ("\n\r", text.substr(0, 2));
    const std::string row = cells_of(text.substr(2));
    // With only '#' and spaces left, the row's size is its width in columns, which the checks
    // below rely on.
    ASSERT_EQ(std::string::npos, row.find_first_not_of("# "));
    EXPECT_EQ(std::string(kIndent, ' '), row.substr(0, kIndent));
    ASSERT_FALSE(row.empty());
    EXPECT_EQ('#', row.back()) << "a row ends at its last block";
    EXPECT_LE(row.size(), kFullWidth);

    // Rows carry no trailing blanks, so they are filled to the full width before being cut at
    // fixed columns.
    std::string padded = row;
    padded.resize(kFullWidth, ' ');
    for (std::size_t letter = 0; letter < kLetters; ++letter) {
      const std::size_t left = kIndent + letter * (kLetter + kGap);
      if (letter > 0) {
        EXPECT_EQ(std::string(kGap, ' '), padded.substr(left - kGap, kGap));
      }
      const std::string cells = padded.substr(left, kLetter);
      // The added spaces let the pattern also catch a lone block in the letter's first or last
      // column.
      EXPECT_NE(std::string::npos, cells.find('#')) << "letter " << letter << " has a gap row";
      // Horizontal runs of blocks: every stroke is at least two cells wide.
      EXPECT_FALSE(std::regex_search(" " + cells + " ", std::regex(" # ")))
          << "letter " << letter << ": '" << cells << "'";
    }
    if (padded[kFullWidth - 1] == '#') {
      EXPECT_EQ(kFullWidth, row.size());
    }
  }
}

// Where the terminal cannot show the full block, '#' draws the same logo,
// and nothing else of the title changes.
TEST(TitleScreen, TheLogoDrawnWithHashesIsTheSameLogo) {
  const auto blocks = title_screen_texts(kFullBlock);
  const auto hashes = title_screen_texts("#");
  for (std::size_t i = 0; i < kTitleTextCount; ++i) {
    SCOPED_TRACE("text " + std::to_string(i + 1));
    EXPECT_EQ(cells_of(blocks[i]), hashes[i]);
    for (const char c : hashes[i]) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  }
  // Without this, a block argument that had no effect would pass the loop above.
  EXPECT_NE(blocks[2], hashes[2]);
}

TEST(TitleScreen, FrameRowsAreCentredAndClosed) {
  const auto texts = title_screen_texts(kFullBlock);
  EXPECT_EQ("\n\n", texts[0]);
  for (const std::size_t i : {1, 7, 8, 20, 21}) EXPECT_EQ("\n\r", texts[i]) << i;

  const std::string indent = "\n\r" + std::string(15, ' ');
  // 1 + 24 * 2 = 49 characters, as wide as a star, 47 cells and a star.
  std::string border = "*";
  for (int i = 1; i < 25; ++i) border += " *";
  EXPECT_EQ(indent + border, texts[9]);
  EXPECT_EQ(indent + border, texts[19]);

  const std::string empty = indent + "*" + std::string(47, ' ') + "*";
  for (const std::size_t i : {10, 12, 14, 16, 18}) EXPECT_EQ(empty, texts[i]) << i;
  EXPECT_EQ(indent + "*" + std::string(19, ' ') + "a cura di" + std::string(19, ' ') + "*",
            texts[11]);

  for (const std::size_t i : {13, 15, 17}) {
    SCOPED_TRACE("credit row " + std::to_string(i + 1));
    const std::string& row = texts[i];
    ASSERT_EQ(indent.size() + 49, row.size());
    ASSERT_EQ(indent + "*", row.substr(0, indent.size() + 1));
    ASSERT_EQ('*', row.back());
    const std::string inside = row.substr(indent.size() + 1, 47);
    const std::size_t before = inside.find_first_not_of(' ');
    const std::size_t after = 47 - 1 - inside.find_last_not_of(' ');
    ASSERT_NE(std::string::npos, before);
    // An odd remainder cannot be split evenly: 20 characters in 47 cells leave 27, so 13 and 14.
    // The smaller is taken from the larger because the type is unsigned.
    EXPECT_LE(before > after ? before - after : after - before, 1U);
  }
  // The size assertions above ensure that these rows are long enough to cut.
  const auto inside = [&](std::size_t i) { return texts[i].substr(indent.size() + 1, 47); };
  // Letter-spaced words: one space between letters, three between words.
  EXPECT_TRUE(std::regex_match(inside(13), std::regex(" *[^ ]( [^ ])*(   [^ ]( [^ ])*)+ *")))
      << inside(13);
  EXPECT_TRUE(std::regex_search(inside(15), std::regex("[a-z.]*example\\.org"))) << inside(15);
  EXPECT_TRUE(std::regex_search(inside(17), std::regex("\\b\\d{4} ?- ?\\d{4}\\b.*[A-Z][a-z]+")))
      << inside(17);
}

}  // namespace
}  // namespace veldo
