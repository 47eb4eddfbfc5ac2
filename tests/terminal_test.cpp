// The built program at a pseudo-terminal: line editing and echo, the key
// waits, one-key reads, signals, and the terminal's mode on every way out.
// Each row types its keys only once the program has reached the phase that
// the row is about (its output shows a marker, or the terminal is in the
// mode of that phase): keys sent earlier would meet the canonical mode.

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/program_texts.hpp"
#include "tests/support/pty_run.hpp"
#include "tests/support/test_name.hpp"

namespace veldo {
namespace {

using namespace std::string_view_literals;

// At a terminal the line ends come as CR LF: the texts are found by their
// words.
constexpr std::string_view kPrompt = test_support::kPromptWords;
constexpr std::string_view kPause = test_support::kPauseWords;
constexpr std::string_view kClosing = test_support::kClosingWords;
constexpr std::string_view kRejection = test_support::kRejectionWords;
constexpr std::string_view kClear = "\x1b[H\x1b[2J\x1b[3J";

// Keys that no text of the program contains, so that an echo would show.
constexpr std::string_view kDuringReport = "#";
constexpr std::string_view kClosingKey = "@";

enum class Mode {
  any,
  line_taken,  // ICANON and ECHO off: the line was read
  key_read,    // ISIG off as well: read_key is running; IEXTEN and ICRNL must be off too
};

struct Step {
  std::string_view after = {};  // wait until the output shows this, past the previous step's
  Mode mode = Mode::any;   // then wait until the terminal is in this mode
  std::string_view keys = {};   // then type these
  int signal = 0;          // or send this signal to the program
  bool stops = false;      // then it stops, leaving the mode as it was before the run; SIGCONT follows
};

// How the program is started.
enum class Start {
  at_terminal,     // standard input and output at the terminal, signals at their defaults
  stdin_pipe,      // standard input from a pipe holding "12\n", output at the terminal
  stdout_pipe,     // standard input at the terminal, output to a pipe
  sigint_ignored,  // at the terminal, with SIGINT ignored, as `cmd &` in a script leaves it
};

struct Ending {
  bool by_signal;
  int value;  // the exit status, or the signal
};
constexpr Ending exits(int status) { return {false, status}; }
constexpr Ending killed_by(int sig) { return {true, sig}; }

// One row, run as a test of its own named after `name`; every row also
// checks that the terminal's mode after the run is the one before it.
struct TerminalCase {
  const char* name;    // the test's name, in words run together
  const char* guards;  // the fault the row would show
  Start start;
  std::vector<Step> steps;
  std::vector<std::string_view> shown;      // in the program's output, in this order
  std::vector<std::string_view> not_shown;  // nowhere in the program's output
  Ending ending;
  std::string_view queued;   // typed and still unread after the run
};

const std::vector<TerminalCase> kTerminalCases = {
    // The line, typed with the terminal's own editing.
    {"LineEditingWithBackspace",
     "line editing: 13, Backspace, 2, Enter is the report of 12, after the clearing",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "13\x7f" "2\r"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = kClosingKey}},
     {kClear, kPrompt, "il numero 12 ammette le seguenti 2 scomposizioni", "2) ---> 2 x 6 = 12",
      kClosing},
     {kClosingKey},
     exits(0), kClosingKey},
    {"ZeroIsRejectedAndClosingWaitsForItsKey",
     "the line 0 is rejected; the closing wait waits for its key",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "0\r"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = kClosingKey}},
     {kRejection, kClosing},
     {kClosingKey},
     exits(1), kClosingKey},
    {"CtrlDOnAnEmptyLineEndsTheLine",
     "Ctrl+D on an empty line is the end of the line, and the terminal still gives keys",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "\x04"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = kClosingKey}},
     {kRejection, kClosing},
     {kClosingKey},
     exits(1), kClosingKey},

    // Keys typed while the program is not reading: not echoed, not lost.
    {"KeyTypedOnceTheLineIsTakenIsNotEchoed",
     "a key typed once the line is taken (during the report or at the pause) is not echoed and "
     "ends the first pause",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "27720\r"},
      {.mode = Mode::line_taken, .keys = kDuringReport},
      {.after = kPause},
      {.after = kPause, .mode = Mode::key_read, .keys = "%"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = kClosingKey}},
     {"20) ---> ", kPause, "40) ---> ", kPause, "47) ---> 2 x 13860 = 27720", kClosing},
     {kDuringReport, "%", kClosingKey},
     exits(0), kClosingKey},
    {"TwoKeysTypedAheadOfTheOnePause",
     "two keys typed ahead of the one pause: the pause takes the first, the second ends the "
     "closing wait and stays queued",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.mode = Mode::line_taken, .keys = "#@"}},
     {kPause, "29) ---> 2 x 2520 = 5040", kClosing},
     {kDuringReport, kClosingKey},
     exits(0), "@"},

    // One key per press at a pause.
    {"ArrowAtAPauseIsOneKey",
     "an arrow at the first pause of 27720 ends the second pause as well",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "27720\r"},
      {.after = kPause, .mode = Mode::key_read, .keys = "\x1b[A"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = kClosingKey}},
     {"40) ---> ", kPause, "47) ---> ", kClosing},
     {"[A", kClosingKey},
     exits(0), kClosingKey},
    {"CtrlCAtAPauseIsAKey",
     "Ctrl+C at a pause is a key, not the end of the run",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .keys = "\x03"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = kClosingKey}},
     {"29) ---> ", kClosing},
     {kClosingKey},
     exits(0), kClosingKey},
    {"CtrlVAtAPauseIsOneKey",
     "Ctrl+V (the terminal's literal-next key) at a pause is one key, and the next key ends the "
     "next pause",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "27720\r"},
      {.after = kPause, .mode = Mode::key_read, .keys = "\x16"},
      {.after = kPause, .mode = Mode::key_read, .keys = "%"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = kClosingKey}},
     {"20) ---> ", kPause, "40) ---> ", kPause, "47) ---> ", kClosing},
     {"%", kClosingKey},
     exits(0), kClosingKey},
    {"LoneEscapeAtAPauseIsOneKey",
     "a lone Escape at a pause is one key, read without waiting for more",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .keys = "\x1b"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = kClosingKey}},
     {"29) ---> ", kClosing},
     {kClosingKey},
     exits(0), kClosingKey},
    {"UnknownEscapeSequenceAtAPauseIsOneKey",
     "an unknown escape sequence at a pause is one key and leaks nothing",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .keys = "\x1b[200~"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = kClosingKey}},
     {"29) ---> ", kClosing},
     {"200~", kClosingKey},
     exits(0), kClosingKey},
    {"Utf8CharacterAtAPauseIsOneKey",
     "a UTF-8 character at a pause is one key",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .keys = "\xc3\xa8"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = kClosingKey}},
     {"29) ---> ", kClosing},
     {"\xc3\xa8", kClosingKey},
     exits(0), kClosingKey},

    // Signals: the default outcome, with the terminal put back first.
    {"CtrlCAtTheClosingWaitIsSigint",
     "Ctrl+C at the closing wait ends the run by SIGINT",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "12\r"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = "\x03"}},
     {kClosing},
     {},
     killed_by(SIGINT), ""},
    {"CtrlCAfterAPauseIsSigint",
     "after a pause, Ctrl+C at the closing wait ends the run by SIGINT: the pause gave back "
     "the program's mode",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .keys = "#"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = "\x03"}},
     {"29) ---> ", kClosing},
     {},
     killed_by(SIGINT), ""},
    {"IgnoredSigintStaysIgnored",
     "SIGINT ignored by the parent stays ignored: Ctrl+C at the closing wait changes nothing",
     Start::sigint_ignored,
     {{.after = kPrompt, .keys = "12\r"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = "\x03"},
      {.keys = kClosingKey}},
     {kClosing},
     {kClosingKey},
     exits(0), kClosingKey},
    {"CtrlBackslashIsSigquit",
     "Ctrl+\\ at the closing wait ends the run by SIGQUIT",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "12\r"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = "\x1c"}},
     {kClosing},
     {},
     killed_by(SIGQUIT), ""},
    {"SigtermDuringAPause",
     "SIGTERM during a pause, with every key raw, ends the run by SIGTERM",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .signal = SIGTERM}},
     {kPause},
     {kClosing},
     killed_by(SIGTERM), ""},
    {"SigabrtDuringAPause",
     "SIGABRT during a pause, as a failed assert or a sanitizer report raises it, ends the run "
     "by SIGABRT with the mode put back",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .signal = SIGABRT}},
     {kPause},
     {kClosing},
     killed_by(SIGABRT), ""},
    {"SighupAtTheClosingWait",
     "SIGHUP at the closing wait ends the run by SIGHUP",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "12\r"},
      {.after = kClosing, .mode = Mode::line_taken, .signal = SIGHUP}},
     {kClosing},
     {},
     killed_by(SIGHUP), ""},
    {"CtrlZAtTheClosingWaitStopsAndContinues",
     "Ctrl+Z at the closing wait stops with the mode put back; SIGCONT brings back the "
     "program's mode",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "12\r"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = "\x1a", .stops = true},
      {.mode = Mode::line_taken, .keys = kClosingKey}},
     {kClosing},
     {kClosingKey},
     exits(0), kClosingKey},
    {"SigtstpAtAPauseStopsAndContinues",
     "SIGTSTP at a pause stops; after SIGCONT the pause still reads Ctrl+C as a key",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .signal = SIGTSTP, .stops = true},
      {.mode = Mode::key_read, .keys = "\x03"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = kClosingKey}},
     {"29) ---> ", kClosing},
     {kClosingKey},
     exits(0), kClosingKey},

    // A terminal on one side only.
    {"OutputToAPipe",
     "output to a pipe: the exact bytes, no escape sequence; the keys still work",
     Start::stdout_pipe,
     {{.after = kPrompt, .keys = "12\r"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = kClosingKey}},
     {test_support::kPrompt, test_support::kClosing},
     {"\x1b"},
     exits(0), kClosingKey},
    {"InputFromAPipe",
     "input from a pipe: the terminal's mode is not touched and no key is waited for",
     Start::stdin_pipe,
     {},
     {kClear, "il numero 12 ammette le seguenti 2 scomposizioni", kClosing},
     {},
     exits(0), ""},
};

std::string visible(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7f && b != '\\') {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", b);
      out += escaped;
    }
  }
  return out;
}

// The kernel's default mode for a new terminal, with settings that a user
// may well have and that no restoring from a template would bring back.
termios mode_before_run() {
  termios mode{};
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &mode);
    close(master);
    close(slave);
  }
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON);  // stty -ixon
  mode.c_iflag |= IUTF8;
  // Unused in canonical mode, and restored all the same. Carried into a
  // raw mode unchanged, VMIN 2 would keep poll silent on a single key.
  mode.c_cc[VMIN] = 2;
  mode.c_cc[VTIME] = 0;
  return mode;
}

void expect_same_mode(const termios& expected, const termios& actual) {
  EXPECT_EQ(expected.c_iflag, actual.c_iflag);
  EXPECT_EQ(expected.c_oflag, actual.c_oflag);
  EXPECT_EQ(expected.c_cflag, actual.c_cflag);
  EXPECT_EQ(expected.c_lflag, actual.c_lflag);
  EXPECT_EQ(std::vector<int>(expected.c_cc, expected.c_cc + NCCS),
            std::vector<int>(actual.c_cc, actual.c_cc + NCCS));
}

bool is_in(Mode wanted, const termios& mode) {
  const bool canonical = (mode.c_lflag & ICANON) != 0;
  const bool echo = (mode.c_lflag & ECHO) != 0;
  const bool signals = (mode.c_lflag & ISIG) != 0;
  switch (wanted) {
    case Mode::any: return true;
    case Mode::line_taken: return !canonical && !echo;
    case Mode::key_read: return !canonical && !echo && !signals;
  }
  return false;
}

void run_case(const TerminalCase& c, const termios& before) {
  test_support::PtyLaunch launch;
  launch.mode = before;
  if (c.start == Start::stdin_pipe) launch.stdin_pipe = "12\n";
  launch.stdout_to_pipe = c.start == Start::stdout_pipe;
  if (c.start == Start::sigint_ignored) launch.ignored_signals.push_back(SIGINT);
  test_support::PtyRun run;
  std::string error;
  ASSERT_TRUE(run.start(launch, error)) << error;

  std::size_t seen = 0;
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1));
    if (!step.after.empty()) {
      ASSERT_TRUE(run.wait_for_output(step.after, seen))
          << "waiting for " << visible(step.after) << "; output: " << visible(run.output());
    }
    ASSERT_TRUE(run.wait_for_mode([&](const termios& m) { return is_in(step.mode, m); }))
        << "the terminal never reached the mode of this step";
    if (step.mode == Mode::key_read) {
      // The rest of the key-reading mode, set in the same change. Linux
      // honours the literal-next key only in canonical mode, so a Ctrl+V
      // typed here shows nothing of IEXTEN: the flag itself must be off.
      // (IXON is off before the run already.)
      termios mode{};
      ASSERT_TRUE(run.terminal_mode(mode));
      EXPECT_EQ(0U, mode.c_lflag & IEXTEN) << "Ctrl+V and Ctrl+O left to the driver";
      EXPECT_EQ(0U, mode.c_iflag & ICRNL) << "Enter turned into LF";
    }
    if (!step.keys.empty()) {
      ASSERT_TRUE(run.type_keys(step.keys));
    }
    if (step.signal != 0) {
      ASSERT_TRUE(run.send_signal(step.signal));
    }
    if (step.stops) {
      ASSERT_TRUE(run.wait_for_stop()) << "the program did not stop";
      termios stopped{};
      ASSERT_TRUE(run.terminal_mode(stopped));
      SCOPED_TRACE("the mode while stopped");
      expect_same_mode(before, stopped);
      run.continue_program();
    }
  }
  ASSERT_TRUE(run.wait_for_end()) << "the program did not end; output: " << visible(run.output());

  if (c.ending.by_signal) {
    ASSERT_TRUE(WIFSIGNALED(run.wait_status())) << "status " << run.wait_status();
    EXPECT_EQ(c.ending.value, WTERMSIG(run.wait_status()));
  } else {
    ASSERT_TRUE(WIFEXITED(run.wait_status())) << "status " << run.wait_status();
    EXPECT_EQ(c.ending.value, WEXITSTATUS(run.wait_status()));
  }

  termios after{};
  ASSERT_TRUE(run.terminal_mode(after));
  {
    SCOPED_TRACE("the mode after the run");
    expect_same_mode(before, after);
  }
  EXPECT_EQ(visible(c.queued), visible(run.queued_input()));

  const std::string& output = run.output();
  std::size_t at = 0;
  for (const std::string_view text : c.shown) {
    const std::size_t found = output.find(text, at);
    EXPECT_NE(std::string::npos, found) << "not shown in order: " << visible(text)
                                        << "\noutput: " << visible(output);
    if (found != std::string::npos) at = found + text.size();
  }
  for (const std::string_view text : c.not_shown) {
    EXPECT_EQ(std::string::npos, output.find(text)) << "shown: " << visible(text);
  }
}

// GoogleTest names a failing row by this, not by its bytes.
void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name; }

class TerminalRow : public testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalRow, AtAPseudoTerminal) {
  SCOPED_TRACE(GetParam().guards);
  run_case(GetParam(), mode_before_run());
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalRow, testing::ValuesIn(kTerminalCases),
                         test_support::RowName());

}  // namespace
}  // namespace veldo
