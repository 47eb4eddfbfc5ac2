// The program started with arguments: --version and --help answer on
// standard output, anything else is refused with one line on standard
// error; none of them reads the number, clears the screen or waits.

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process/program_run.hpp"
#include "tests/support/process/program_under_test.hpp"
#include "tests/support/process/pty_run.hpp"
#include "tests/support/program_texts.hpp"
#include "tests/support/test_name.hpp"

#ifndef VELDO_VERSION
#error "VELDO_VERSION must be the project's version"
#endif

namespace veldo {
namespace {

using test_support::kHelpText;
using test_support::kVersionText;
using test_support::ProgramResult;
using test_support::ProgramRun;

// The line of a refused argument, its line end left out; `shown` is the
// argument as the line quotes it.
std::string unknown(std::string_view shown) {
  return "veldo: argomento non riconosciuto: \"" + std::string(shown) + "\" (vedere veldo --help)";
}
std::string one_too_many(std::string_view shown) {
  return "veldo: argomento di troppo: \"" + std::string(shown) + "\" (vedere veldo --help)";
}

enum class Platforms { both, linux_only, windows_only };

struct ArgumentCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string output;  // the exact bytes on standard output
  std::string error;   // the one line on standard error, without its end; empty: none
  int exit_status;
  Platforms platforms = Platforms::both;
  std::string locale = "C";  // the program's LC_ALL
};

const std::vector<ArgumentCase> kArgumentCases = {
    {"version", {"--version"}, kVersionText, "", 0},
    {"help", {"--help"}, kHelpText, "", 0},
    {"the Windows help switch", {"/?"}, kHelpText, "", 0, Platforms::windows_only},
    {"the Windows help switch is a path under Linux",
     {"/?"},
     "",
     unknown("/?"),
     1,
     Platforms::linux_only},
    {"a number is no argument", {"12"}, "", unknown("12"), 1},
    {"a short switch that is not taken", {"-h"}, "", unknown("-h"), 1},
    {"switches are written in small letters", {"--HELP"}, "", unknown("--HELP"), 1},
    {"an empty argument", {""}, "", unknown(""), 1},
    {"the end of the switches", {"--"}, "", unknown("--"), 1},
    {"an unknown argument after a known one", {"--help", "12"}, "", unknown("12"), 1},
    {"two known switches are one too many", {"--version", "--help"}, "", one_too_many("--help"), 1},
    {"the same switch twice", {"--version", "--version"}, "", one_too_many("--version"), 1},
    {"control characters and backslashes shown escaped",
     {"a\nb\\c\x1b[2J"},
     "",
     unknown(R"(a\x0ab\\c\x1b[2J)"),
     1},
    {"letters beyond ASCII named as they came",
     {"citt\xc3\xa0"},
     "",
     unknown("citt\xc3\xa0"),
     1,
     Platforms::both,
     "C.UTF-8"},
};

// GoogleTest names a failing row by this, not by its bytes.
void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }

bool under_windows() { return test_support::program_under_test().text_mode; }

// What a run writes for `line` on standard error: the program of Windows
// writes in text mode there too.
std::string error_line(const std::string& line) {
  if (line.empty()) return line;
  return line + (under_windows() ? "\r\n" : "\n");
}

class ArgumentRow : public testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentRow, ThroughPipes) {
  const ArgumentCase& c = GetParam();
  if (c.platforms == (under_windows() ? Platforms::linux_only : Platforms::windows_only)) {
    GTEST_SKIP() << "a row for the other platform";
  }
  ProgramRun run;
  run.arguments = c.arguments;
  run.locale = c.locale;
  // A number waits on standard input: a run that read it would show the
  // prompt, or a report.
  run.input = "12\n";
  const ProgramResult result = test_support::run_program_with(run);
  EXPECT_EQ(c.output, result.output);
  EXPECT_EQ(error_line(c.error), result.errors);
  EXPECT_EQ(0, result.signal);
  EXPECT_EQ(c.exit_status, result.exit_status);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, ArgumentRow, testing::ValuesIn(kArgumentCases),
                         test_support::RowName());

// The answer is output like the report: a write that fails is never a
// success.
TEST(CommandLine, AnAnswerThatCannotBeWrittenEndsWithTheStatusOfLostOutput) {
  for (const char* argument : {"--version", "--help"}) {
    SCOPED_TRACE(argument);
    ProgramRun run;
    run.arguments = {argument};
    run.stdout_kind = test_support::StdoutKind::kDevFull;
    const ProgramResult result = test_support::run_program_with(run);
    EXPECT_EQ(2, result.exit_status);
    EXPECT_EQ(0U, result.errors.find("veldo: scrittura sullo standard output non riuscita: "))
        << result.errors;
  }
}

// At a terminal that takes escape sequences, which the run without
// arguments clears: an argument clears nothing, leaves the terminal's mode
// as it was and waits for no key.
struct TerminalCase {
  std::string name;
  std::string argument;
  std::string screen;  // all that the terminal shows, CR LF line ends included
  int exit_status;
};

std::string at_terminal(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\n') shown += '\r';
    shown += c;
  }
  return shown;
}

const std::vector<TerminalCase> kTerminalCases = {
    {"version", "--version", at_terminal(kVersionText), 0},
    {"a refused argument", "12", at_terminal(unknown("12") + "\n"), 1},
};

void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name; }

class ArgumentAtTerminal : public testing::TestWithParam<TerminalCase> {};

TEST_P(ArgumentAtTerminal, ClearsNothingAndWaitsForNothing) {
  const TerminalCase& c = GetParam();
  // A new pty's own mode, as a terminal emulator starts a shell in it.
  termios usual{};
  int master = -1;
  int slave = -1;
  ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
  ASSERT_EQ(0, tcgetattr(slave, &usual));
  close(master);
  close(slave);
  test_support::PtyLaunch launch;
  launch.mode = usual;
  launch.environment = {"TERM=xterm", "LC_ALL=C.UTF-8"};
  launch.arguments = {c.argument};
  test_support::PtyRun run;
  std::string error;
  ASSERT_TRUE(run.start(launch, error)) << error;
  // No key is typed: a run that waited for one would not end.
  ASSERT_TRUE(run.wait_for_end()) << "the program did not end; terminal: " << run.screen();
  ASSERT_TRUE(WIFEXITED(run.wait_status())) << "status " << run.wait_status();
  EXPECT_EQ(c.exit_status, WEXITSTATUS(run.wait_status()));
  EXPECT_EQ(c.screen, run.screen());
  termios after{};
  ASSERT_TRUE(run.terminal_mode(after));
  EXPECT_EQ(usual.c_lflag, after.c_lflag);
  EXPECT_EQ(usual.c_iflag, after.c_iflag);
  EXPECT_EQ(usual.c_oflag, after.c_oflag);
  EXPECT_EQ(std::vector<int>(usual.c_cc, usual.c_cc + NCCS),
            std::vector<int>(after.c_cc, after.c_cc + NCCS));
}

INSTANTIATE_TEST_SUITE_P(CommandLineAtTerminal, ArgumentAtTerminal,
                         testing::ValuesIn(kTerminalCases), test_support::RowName());

}  // namespace
}  // namespace veldo
