// The title screen, byte for byte, as the real program writes it through a
// pipe (at a terminal the clearing comes first, and nothing else changes).
// The logo is written here with its own block characters, so that the text
// below reads as the screen does.

#include <string>

#include <gtest/gtest.h>

#include "tests/support/process/program_run.hpp"
#include "tests/support/program_texts.hpp"

namespace veldo {
namespace {

const std::string kTitle =
    "\n\n"
    "\n\r"
    "\n\r          ██    ██     ████████     ██           ██████        ██████"
    "\n\r          ██    ██     ██           ██           ██    ██     ██    ██"
    "\n\r          ██    ██     ██████       ██           ██    ██     ██    ██"
    "\n\r           ██  ██      ██           ██           ██    ██     ██    ██"
    "\n\r            ████       ████████     ████████     ██████        ██████"
    "\n\r"
    "\n\r"
    "\n\r               * * * * * * * * * * * * * * * * * * * * * * * * *"
    "\n\r               *                                               *"
    "\n\r               *                   a cura di                   *"
    "\n\r               *                                               *"
    "\n\r               *          P R O G E T T O   V E L D O          *"
    "\n\r               *                                               *"
    "\n\r               *             www.veldo.example.org             *"
    "\n\r               *                                               *"
    "\n\r               *              2025-2026  Trieste               *"
    "\n\r               *                                               *"
    "\n\r               * * * * * * * * * * * * * * * * * * * * * * * * *"
    "\n\r"
    "\n\r";

// The bytes before the line is read are the same whatever the line: the
// run of an empty input shows them all.
TEST(TitleScreen, ThroughAPipeIsTheseBytesUpToThePrompt) {
  const test_support::ProgramResult result = test_support::run_program_on("");
  ASSERT_FALSE(result.hung);
  const std::string expected = kTitle + test_support::kPrompt;
  EXPECT_EQ(expected, result.output.substr(0, expected.size()));
}

}  // namespace
}  // namespace veldo
