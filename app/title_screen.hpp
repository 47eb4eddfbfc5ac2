#pragma once

#include <array>
#include <string>
#include <string_view>

namespace veldo {

// The title screen's texts, written one after another after the clearing:
// two blank lines, the logo VELDO in a block font, and the credits in a
// frame of asterisks. Each filled cell of the logo is `full_block`: the
// full block where the terminal can show it, '#' where it cannot.
inline constexpr std::size_t kTitleTextCount = 22;
std::array<std::string, kTitleTextCount> title_screen_texts(std::string_view full_block);

// Clears the console and writes the title screen. The first thing a run shows.
void show_title_screen();

}  // namespace veldo
