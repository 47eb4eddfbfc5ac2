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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process/pty_run.hpp"
#include "tests/support/program_texts.hpp"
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
  key_read,    // the interrupt character off as well: read_key is running; IEXTEN and ICRNL
               // must be off too
};

struct Step {
  std::string_view after = {};  // wait until the output shows this, past the previous step's
  Mode mode = Mode::any;        // then wait until the terminal is in this mode
  std::string_view keys = {};   // then type these
  int signal = 0;               // or send this signal to the program
  bool stops = false;  // then it stops, leaving the mode as it was before the run; SIGCONT follows
  unsigned short columns = 0;  // or the terminal is resized to this many columns
};

// How the program is started.
enum class Start {
  at_terminal,     // standard input and output at the terminal, signals at their defaults
  stdin_pipe,      // standard input from a pipe holding "12\n", output at the terminal
  stdout_pipe,     // standard input at the terminal, output to a pipe
  stdout_full,     // standard input at the terminal, output to /dev/full
  stdout_unread,   // standard input at the terminal, output to a pipe whose reader has gone
  stdout_closed,   // standard input at the terminal, opened for reading only; no output at all
  sigint_ignored,  // at the terminal, with SIGINT ignored, as `cmd &` in a script leaves it
  unsized_pty,     // at a terminal whose size was never set: it reports 0 columns
};

enum class Term {
  xterm,  // TERM=xterm: a terminal that takes escape sequences
  dumb,   // TERM=dumb
  unset,  // no TERM at all
};

enum class Locale {
  utf8,                  // LC_ALL=C.UTF-8
  c,                     // LC_ALL=C
  latin1,                // LC_ALL=en_US.ISO-8859-1, generated for the test with localedef
  latin1_not_installed,  // LC_ALL names ISO-8859-1, but no such locale exists
  latin1_unnamed,        // LC_ALL=en_XX: the same generated locale, its name without a codeset
  unnamed_uninstalled,   // LANG=xx_YY alone: no such locale, and its name says no codeset
};

// Whether a run that a signal ends leaves a core dump. A row that asks is
// run with RLIMIT_CORE unlimited, in an empty folder of its own.
enum class Core {
  not_checked,
  none,    // the user's Ctrl+\ is no crash
  dumped,  // a real crash keeps its core as the user's limit says
};

struct Ending {
  bool at_closing_key;  // the usual end, closes_by_key
  bool by_signal;
  int value;                // the exit status, or the signal
  std::string_view queued;  // typed and still unread after the run
  Core core = Core::not_checked;
};
// The end of most rows, once their own steps are done: the closing wait,
// after everything the row shows, at the mode of a taken line; its key,
// not echoed, ends the run with `status` and is still queued for the shell.
constexpr Ending closes_by_key(int status) { return {true, false, status, kClosingKey}; }
constexpr Ending exits(int status, std::string_view queued) {
  return {false, false, status, queued};
}
constexpr Ending killed_by(int sig, Core core = Core::not_checked) {
  return {false, true, sig, "", core};
}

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

  // What the row changes from the usual start: the terminal type, the
  // locale, the terminal's own editing characters (stty).
  Term term = Term::xterm;
  Locale locale = Locale::utf8;
  void (*stty)(termios&) = nullptr;
  // On the terminal itself, in this order, wherever the output goes: the
  // echo of the line.
  std::vector<std::string_view> on_terminal = {};
};

// Through a pipe the heading follows the prompt directly: no echo between.
const std::string kPromptThenHeadingOf12354 =
    test_support::kPrompt + "\n\n Inizio scomposizione del numero 12354 in DUE FATTORI";

// The 32 C1 control bytes, each as a text that must not be shown.
std::vector<std::string_view> c1_controls() {
  static const std::string bytes = [] {
    std::string all;
    for (int b = 0x80; b <= 0x9f; ++b) all += static_cast<char>(b);
    return all;
  }();
  std::vector<std::string_view> texts;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    texts.push_back(std::string_view(bytes).substr(i, 1));
  return texts;
}

const std::vector<TerminalCase> kTerminalCases = {
    // The line, typed with the terminal's own editing.
    {"LineEditingWithBackspace",
     "line editing: 13, Backspace, 2, Enter is the report of 12, after the clearing",
     Start::at_terminal,
     {{.after = kPrompt,
       .keys = "13\x7f"
               "2\r"}},
     {kClear, kPrompt, "il numero 12 ammette le seguenti 2 scomposizioni", "2) ---> 2 x 6 = 12"},
     {},
     closes_by_key(0)},
    {"ZeroIsRejectedAndClosingWaitsForItsKey",
     "the line 0 is rejected; the closing wait waits for its key",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "0\r"}},
     {kRejection},
     {},
     closes_by_key(1)},
    {"CtrlDOnAnEmptyLineEndsTheLine",
     "Ctrl+D on an empty line is the end of the line, and the terminal still gives keys",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "\x04"}},
     {kRejection},
     {},
     closes_by_key(1)},

    // The program's own line editor: the keys of a PC console's line input.
    // Each row waits for the editor's mode first: keys typed earlier would
    // meet the terminal's canonical mode, which would edit them itself.
    {"LeftThenADigitInsertsBeforeTheLastDigit",
     "Left moves the cursor; nothing of its sequence enters the line",
     Start::at_terminal,
     {{.after = kPrompt,
       .mode = Mode::line_taken,
       .keys = "1234\x1b[D"
               "5\r"}},
     {"il numero 12354 ammette"},
     {"[D", kRejection},
     closes_by_key(0)},
    {"RightMovesBackOverWhatLeftPassed",
     "Right after two Lefts: the digit goes between the second and the third",
     Start::at_terminal,
     {{.after = kPrompt,
       .mode = Mode::line_taken,
       .keys = "124\x1b[D\x1b[D\x1b[C"
               "3\r"}},
     {"il numero 1234 ammette"},
     {kRejection},
     closes_by_key(0)},
    {"HomeAndEndGoToTheEnds",
     "Home and End as xterm sends them",
     Start::at_terminal,
     {{.after = kPrompt,
       .mode = Mode::line_taken,
       .keys = "23\x1b[H"
               "1\x1b[F"
               "4\r"}},
     {"il numero 1234 ammette"},
     {kRejection},
     closes_by_key(0)},
    {"CtrlAAndCtrlEGoToTheEnds",
     "Ctrl+A and Ctrl+E as Home and End",
     Start::at_terminal,
     {{.after = kPrompt,
       .mode = Mode::line_taken,
       .keys = "23\x01"
               "1\x05"
               "4\r"}},
     {"il numero 1234 ammette"},
     {kRejection},
     closes_by_key(0)},
    {"DeleteDeletesAtTheCursor",
     "Delete takes the character under the cursor",
     Start::at_terminal,
     {{.after = kPrompt, .mode = Mode::line_taken, .keys = "1x2\x1b[D\x1b[D\x1b[3~\r"}},
     {"il numero 12 ammette"},
     {kRejection},
     closes_by_key(0)},
    {"CtrlDInTheLineDeletesAtTheCursor",
     "Ctrl+D in a line that holds something deletes at the cursor and does not end the line",
     Start::at_terminal,
     {{.after = kPrompt, .mode = Mode::line_taken, .keys = "1x2\x1b[D\x1b[D\x04\r"}},
     {"il numero 12 ammette"},
     {kRejection},
     closes_by_key(0)},
    {"EscapeClearsTheLine",
     "a lone Esc, once its wait for more is over, clears the whole line",
     Start::at_terminal,
     {{.after = kPrompt, .mode = Mode::line_taken, .keys = "99\x1b[D"},
      {.after = "99", .keys = "\x1b"},
      {.after = "\r\x1b[K", .keys = "12\r"}},
     {"il numero 12 ammette"},
     {kRejection},
     closes_by_key(0)},
    {"UpAndF1InTheLineInsertNothing",
     "Up and F1 are swallowed whole: the line is still a number",
     Start::at_terminal,
     {{.after = kPrompt,
       .mode = Mode::line_taken,
       .keys = "1\x1b[A"
               "2\x1bOP\r"}},
     {"il numero 12 ammette"},
     {kRejection},
     closes_by_key(0)},
    {"BackspaceDeletesAUtf8CharacterWhole",
     "a two-byte character is one character: one Backspace deletes both bytes",
     Start::at_terminal,
     {{.after = kPrompt, .mode = Mode::line_taken, .keys = "12\xc3\xa8\x7f\r"}},
     {"il numero 12 ammette"},
     {kRejection},
     closes_by_key(0)},
    {"LeftStepsOverAUtf8CharacterWhole",
     "the cursor steps over a two-byte character in one step, and Delete takes it whole",
     Start::at_terminal,
     {{.after = kPrompt,
       .mode = Mode::line_taken,
       .keys = "1\xc3\xa8"
               "2\x1b[D\x1b[D\x1b[3~\r"}},
     {"il numero 12 ammette"},
     {kRejection},
     closes_by_key(0)},
    {"CtrlUAndCtrlWOfTheDefaultMode",
     "the default kill and word-erase characters: Ctrl+U and Ctrl+W",
     Start::at_terminal,
     {{.after = kPrompt,
       .mode = Mode::line_taken,
       .keys = "99\x15"
               "12 34\x17\x7f\r"}},
     {"il numero 12 ammette"},
     {kRejection},
     closes_by_key(0)},
    {"UserSetEraseAndKillCharacters",
     "stty erase '#' kill '@': those edit the line, and Ctrl+U is no kill character then",
     Start::at_terminal,
     {{.after = kPrompt,
       .mode = Mode::line_taken,
       .keys = "99@1\x15"
               "3#2\r"}},
     {"il numero 12 ammette"},
     {kRejection},
     closes_by_key(0),
     Term::xterm,
     Locale::utf8,
     [](termios& mode) {
       mode.c_cc[VERASE] = '#';
       mode.c_cc[VKILL] = '@';
     }},
    {"UserSetWordEraseCharacter",
     "stty werase ^B: Ctrl+B erases the word before the cursor, and Ctrl+W is no key then",
     Start::at_terminal,
     {{.after = kPrompt,
       .mode = Mode::line_taken,
       .keys = "1 99\x02\x7f\x17"
               "2\r"}},
     {"il numero 12 ammette"},
     {kRejection},
     closes_by_key(0),
     Term::xterm,
     Locale::utf8,
     [](termios& mode) { mode.c_cc[VWERASE] = '\x02'; }},
    {"ACyrillicLetterInTheLineIsRejected",
     "a two-byte character whose lead is above C7 (Cyrillic, Greek) enters the line as itself: "
     "1, Cyrillic De, 2 is no number",
     Start::at_terminal,
     {{.after = kPrompt,
       .mode = Mode::line_taken,
       .keys = "1\xd0\x94"
               "2\r"}},
     {"1\xd0\x94"
      "2",
      kRejection},
     {"il numero 12 ammette"},
     closes_by_key(1)},
    {"KeysTypedAheadOfThePromptAreNotLost",
     "keys typed before the editor reads (the terminal was still canonical) stay in the line",
     Start::at_terminal,
     {{.keys = "12"}, {.after = kPrompt, .mode = Mode::line_taken, .keys = "3\r"}},
     {"il numero 123 ammette"},
     {kRejection},
     closes_by_key(0)},
    {"APasteOfALineAndAKeyLeavesTheKeyForTheShell",
     "the bytes after the line's end stay in the terminal's queue: the closing wait ends on "
     "the pasted key, and it is still there for the shell",
     Start::at_terminal,
     {{.after = kPrompt, .mode = Mode::line_taken, .keys = "12\r@"}},
     {"il numero 12 ammette", kClosing},
     {kRejection, "@"},
     exits(0, "@")},
    {"TheLineIsEchoedOnTheTerminalAndNotIntoThePipe",
     "with the output to a pipe the typed line is seen on the terminal, and the pipe gets the "
     "program's bytes alone",
     Start::stdout_pipe,
     {{.after = kPrompt,
       .mode = Mode::line_taken,
       .keys = "1234\x1b[D"
               "5\r"}},
     {kPromptThenHeadingOf12354},
     {"\x1b"},
     closes_by_key(0),
     Term::xterm,
     Locale::utf8,
     nullptr,
     {"12354"}},
    {"CtrlZAtTheLineAndTheTypedTextIsDrawnAgain",
     "Ctrl+Z while typing stops with the mode put back; after SIGCONT the prompt and the text "
     "typed so far are drawn again, and the line goes on",
     Start::at_terminal,
     {{.after = kPrompt, .mode = Mode::line_taken, .keys = "12"},
      {.after = "12", .keys = "\x1a", .stops = true},
      {.after = kPrompt, .mode = Mode::line_taken},
      {.after = "12", .keys = "3\r"}},
     {kPrompt, kPrompt, "il numero 123 ammette"},
     {kRejection},
     closes_by_key(0)},
    // The row's last column stays empty, so a row 12 columns wide shows 11
    // characters of the line, and the cursor after them; each resize
    // blanks the row and writes its window anew at once, before any key,
    // the cursor put back on its character (Home: the first).
    {"AResizeLaysTheLineOutAgainAtOnce",
     "a narrower and then a wider terminal while typing: the row is written again at each "
     "resize, as the window of the line for the new width, and the line read is the one typed",
     Start::at_terminal,
     {{.after = kPrompt, .mode = Mode::line_taken, .keys = "897612484786617600"},
      {.after = "897612484786617600", .columns = 12},
      {.after = "\r\x1b[K84786617600", .keys = "3"},
      {.after = "\r47866176003\x1b[K", .keys = "\x1b[H"},
      {.after = "\r89761248478\x1b[K\r", .columns = 80},
      {.after = "\r\x1b[K\r8976124847866176003\x1b[K\r", .keys = "\r"}},
     {"il numero 8976124847866176003 ammette le seguenti 7 scomposizioni"},
     {kRejection},
     closes_by_key(0)},

    {"ATerminalOfZeroColumnsStillShowsTheLine",
     "a terminal that reports 0 columns, as a pty whose size was never set, is taken as 80 wide: "
     "the typed digits are shown before Enter",
     Start::unsized_pty,
     {{.after = kPrompt, .mode = Mode::line_taken, .keys = "12"}, {.after = "12", .keys = "\r"}},
     {"il numero 12 ammette"},
     {kRejection},
     closes_by_key(0)},

    // Terminals that take no escape sequences: their own canonical mode.
    {"DumbTerminalGetsNoEscapeSequence",
     "TERM=dumb: no clearing, no sequence of the editor; the terminal's own editing",
     Start::at_terminal,
     {{.after = kPrompt,
       .keys = "13\x7f"
               "2\r"}},
     {kPrompt, "il numero 12 ammette"},
     {"\x1b"},
     closes_by_key(0),
     Term::dumb},
    {"NoTermGetsNoEscapeSequence",
     "no TERM at all is a dumb terminal too",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "12\r"}},
     {kPrompt, "il numero 12 ammette"},
     {"\x1b"},
     closes_by_key(0),
     Term::unset},

    // Keys typed while the program is not reading: not echoed, not lost.
    {"KeyTypedOnceTheLineIsTakenIsNotEchoed",
     "a key typed once the line is taken (during the report or at the pause) is not echoed and "
     "ends the first pause",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "27720\r"},
      {.mode = Mode::line_taken, .keys = kDuringReport},
      {.after = kPause},
      {.after = kPause, .mode = Mode::key_read, .keys = "%"}},
     {"20) ---> ", kPause, "40) ---> ", kPause, "47) ---> 2 x 13860 = 27720"},
     {kDuringReport, "%"},
     closes_by_key(0)},
    {"TwoKeysTypedAheadOfTheOnePause",
     "two keys typed ahead of the one pause: the pause takes the first, the second ends the "
     "closing wait and stays queued",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"}, {.mode = Mode::line_taken, .keys = "#@"}},
     {kPause, "29) ---> 2 x 2520 = 5040", kClosing},
     {kDuringReport, kClosingKey},
     exits(0, "@")},

    // One key per press at a pause.
    {"ArrowAtAPauseIsOneKey",
     "an arrow at the first pause of 27720 ends the second pause as well",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "27720\r"},
      {.after = kPause, .mode = Mode::key_read, .keys = "\x1b[A"}},
     {"40) ---> ", kPause, "47) ---> "},
     {"[A"},
     closes_by_key(0)},
    {"CtrlCAtAPauseIsAKey",
     "Ctrl+C at a pause is a key, not the end of the run",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .keys = "\x03"}},
     {"29) ---> "},
     {},
     closes_by_key(0)},
    {"CtrlVAtAPauseIsOneKey",
     "Ctrl+V (the terminal's literal-next key) at a pause is one key, and the next key ends the "
     "next pause",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "27720\r"},
      {.after = kPause, .mode = Mode::key_read, .keys = "\x16"},
      {.after = kPause, .mode = Mode::key_read, .keys = "%"}},
     {"20) ---> ", kPause, "40) ---> ", kPause, "47) ---> "},
     {"%"},
     closes_by_key(0)},
    {"LoneEscapeAtAPauseIsOneKey",
     "a lone Escape at a pause is one key, read without waiting for more",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .keys = "\x1b"}},
     {"29) ---> "},
     {},
     closes_by_key(0)},
    {"UnknownEscapeSequenceAtAPauseIsOneKey",
     "an unknown escape sequence at a pause is one key and leaks nothing",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .keys = "\x1b[200~"}},
     {"29) ---> "},
     {"200~"},
     closes_by_key(0)},
    {"Utf8CharacterAtAPauseIsOneKey",
     "a UTF-8 character at a pause is one key",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .keys = "\xc3\xa8"}},
     {"29) ---> "},
     {"\xc3\xa8"},
     closes_by_key(0)},

    // Signals: the default outcome, with the terminal put back first.
    {"CtrlCAtTheClosingWaitIsSigint",
     "Ctrl+C at the closing wait ends the run by SIGINT",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "12\r"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = "\x03"}},
     {kClosing},
     {},
     killed_by(SIGINT)},
    {"CtrlCAfterAPauseIsSigint",
     "after a pause, Ctrl+C at the closing wait ends the run by SIGINT: the pause gave back "
     "the program's mode",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .keys = "#"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = "\x03"}},
     {"29) ---> ", kClosing},
     {},
     killed_by(SIGINT)},
    {"IgnoredSigintStaysIgnored",
     "SIGINT ignored by the parent stays ignored: Ctrl+C at the closing wait changes nothing",
     Start::sigint_ignored,
     {{.after = kPrompt, .keys = "12\r"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = "\x03"},
      {.keys = kClosingKey}},
     {kClosing},
     {kClosingKey},
     exits(0, kClosingKey)},
    {"CtrlBackslashIsSigquit",
     "Ctrl+\\ at the closing wait ends the run by SIGQUIT",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "12\r"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = "\x1c"}},
     {kClosing},
     {},
     killed_by(SIGQUIT)},
    {"SigtermDuringAPause",
     "SIGTERM during a pause, with every key raw, ends the run by SIGTERM",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .signal = SIGTERM}},
     {kPause},
     {kClosing},
     killed_by(SIGTERM)},
    {"SigabrtDuringAPause",
     "SIGABRT during a pause, as a failed assert or a sanitizer report raises it, ends the run "
     "by SIGABRT with the mode put back",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .signal = SIGABRT}},
     {kPause},
     {kClosing},
     killed_by(SIGABRT, Core::dumped)},
    {"SighupAtTheClosingWait",
     "SIGHUP at the closing wait ends the run by SIGHUP",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "12\r"},
      {.after = kClosing, .mode = Mode::line_taken, .signal = SIGHUP}},
     {kClosing},
     {},
     killed_by(SIGHUP)},
    {"CtrlZAtTheClosingWaitStopsAndContinues",
     "Ctrl+Z at the closing wait stops with the mode put back; SIGCONT brings back the "
     "program's mode and the closing message drawn again",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "12\r"},
      {.after = kClosing, .mode = Mode::line_taken, .keys = "\x1a", .stops = true}},
     {kClosing},
     {},
     closes_by_key(0)},
    {"CtrlBackslashAtAPauseIsSigquit",
     "at a pause the quit character still ends the run, with the mode put back: the way out "
     "of a list of thousands of pauses, which leaves no core dump even where the limit allows one",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .keys = "\x1c"}},
     {kPause},
     {kClosing},
     killed_by(SIGQUIT, Core::none)},
    {"CtrlZAtAPauseAndThePauseIsDrawnAgain",
     "Ctrl+Z at a pause stops; after SIGCONT the pause's message is drawn again and the pause "
     "still takes a key",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .keys = "\x1a", .stops = true},
      {.after = kPause, .mode = Mode::key_read, .keys = "%"}},
     {"20) ---> ", kPause, kPause, "29) ---> "},
     {"%"},
     closes_by_key(0)},
    {"SigtstpAtAPauseStopsAndContinues",
     "SIGTSTP at a pause stops; after SIGCONT the pause still reads Ctrl+C as a key",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "5040\r"},
      {.after = kPause, .mode = Mode::key_read, .signal = SIGTSTP, .stops = true},
      {.mode = Mode::key_read, .keys = "\x03"}},
     {"29) ---> "},
     {},
     closes_by_key(0)},

    // A terminal on one side only.
    {"OutputToAPipe",
     "output to a pipe: the exact bytes, no escape sequence; the keys still work",
     Start::stdout_pipe,
     {{.after = kPrompt, .keys = "12\r"}},
     {test_support::kPrompt},
     {"\x1b"},
     closes_by_key(0)},
    // The logo's block in the locale's character set.
    {"Latin1LocaleDrawsTheLogoWithHashes",
     "an ISO-8859-1 locale: no C1 control byte (0x80 to 0x9F) reaches the terminal, the logo "
     "is drawn with '#', and a Latin-1 character is one character of the line",
     Start::at_terminal,
     {{.after = kPrompt,
       .mode = Mode::line_taken,
       .keys = "1\xe8\x7f"
               "2\r"}},
     {"\r          ##    ##     ########", "il numero 12 ammette"},
     c1_controls(),
     closes_by_key(0),
     Term::xterm,
     Locale::latin1},
    {"Latin1LocaleNotInstalledStillDrawsHashes",
     "a locale that names ISO-8859-1 but is not installed: the name still decides",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "12\r"}},
     {"\r          ##    ##     ########"},
     c1_controls(),
     closes_by_key(0),
     Term::xterm,
     Locale::latin1_not_installed},
    {"Latin1LocaleWhoseNameHasNoCodeset",
     "an ISO-8859-1 locale whose name says no character set: the locale's own decides",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "12\r"}},
     {"\r          ##    ##     ########"},
     c1_controls(),
     closes_by_key(0),
     Term::xterm,
     Locale::latin1_unnamed},
    {"UninstalledLocaleWithoutCodesetKeepsUtf8",
     "LANG=xx_YY, a locale that is not installed and names no character set, is the C locale: "
     "the logo keeps U+2588, and one Backspace deletes a two-byte character whole",
     Start::at_terminal,
     {{.after = kPrompt, .mode = Mode::line_taken, .keys = "12\xc3\xa9\x7f\r"}},
     {"\r          \u2588\u2588    \u2588\u2588", "il numero 12 ammette"},
     {"#", kRejection},
     closes_by_key(0),
     Term::xterm,
     Locale::unnamed_uninstalled},
    {"CLocaleKeepsTheFullBlock",
     "the C locale keeps U+2588",
     Start::at_terminal,
     {{.after = kPrompt, .keys = "12\r"}},
     {"\r          \u2588\u2588    \u2588\u2588"},
     {"#"},
     closes_by_key(0),
     Term::xterm,
     Locale::c},

    // Output that is lost: the run ends at the first failed write, though
    // the terminal would give a line, with the mode put back.
    {"OutputToAFullDiskEndsTheRunAtOnce",
     "standard output on /dev/full: no wait for the line once the prompt is lost, one line on "
     "standard error with the reason, status 2",
     Start::stdout_full,
     {},
     {},
     {kPrompt},
     exits(2, ""),
     Term::xterm,
     Locale::utf8,
     nullptr,
     {"veldo: scrittura sullo standard output non riuscita: No space left on device\r\n"}},
    {"ClosedOutputStaysClosed",
     "no standard output, and the terminal at standard input for reading only: the echo's own "
     "descriptor for the terminal does not take the free number 1, the first write fails, "
     "status 2",
     Start::stdout_closed,
     {},
     {},
     {kPrompt},
     exits(2, ""),
     Term::xterm,
     Locale::utf8,
     nullptr,
     {"veldo: scrittura sullo standard output non riuscita: Bad file descriptor\r\n"}},
    {"OutputWithoutAReaderEndsTheRunBySigpipe",
     "standard output a pipe whose reader has gone: the run ends at once by SIGPIPE, silently",
     Start::stdout_unread,
     {},
     {},
     {"veldo:", kPrompt},
     killed_by(SIGPIPE)},

    {"InputFromAPipe",
     "input from a pipe: the terminal's mode is not touched and no key is waited for",
     Start::stdin_pipe,
     {},
     {kClear, "il numero 12 ammette le seguenti 2 scomposizioni", kClosing},
     {},
     exits(0, "")},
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
  const bool interrupt = (mode.c_lflag & ISIG) != 0 && mode.c_cc[VINTR] != _POSIX_VDISABLE;
  switch (wanted) {
    case Mode::any: return true;
    case Mode::line_taken: return !canonical && !echo;
    case Mode::key_read: return !canonical && !echo && !interrupt;
  }
  return false;
}

// A locale of the test's own, made with localedef from the system's locale
// sources (Debian's package locales) into a private folder, as LOCPATH
// finds it: a user whose terminal is set to Latin-1 has it installed.
// Removed when the test process ends. Empty when it cannot be made.
struct PrivateLocale {
  std::string folder;
  PrivateLocale() {
    std::string made = ::testing::TempDir() + "veldo-locale-XXXXXX";
    if (mkdtemp(made.data()) == nullptr) return;
    folder = made;
    const std::string command =
        "localedef -i en_US -f ISO-8859-1 '" + folder + "/en_US.ISO-8859-1' >/dev/null 2>&1";
    // localedef may warn and still have made the locale; its files decide.
    static_cast<void>(std::system(command.c_str()));
    if (access((folder + "/en_US.ISO-8859-1/LC_CTYPE").c_str(), R_OK) != 0) {
      remove();
      return;
    }
    // The same locale under a name that tells no character set, as "it_IT"
    // tells none: only the locale itself knows it is Latin-1.
    std::error_code failed;
    std::filesystem::create_directory_symlink("en_US.ISO-8859-1", folder + "/en_XX", failed);
    if (failed) remove();
  }
  ~PrivateLocale() { remove(); }
  PrivateLocale(const PrivateLocale&) = delete;
  PrivateLocale& operator=(const PrivateLocale&) = delete;
  void remove() {
    if (folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    folder.clear();
  }
};

const std::string& latin1_locale_folder() {
  static const PrivateLocale locale;
  return locale.folder;
}

// An empty folder, the working directory of a run whose core dump is
// looked for; removed with whatever it holds.
struct CoreFolder {
  std::string path;
  CoreFolder() {
    std::string made = ::testing::TempDir() + "veldo-core-XXXXXX";
    if (mkdtemp(made.data()) != nullptr) path = made;
  }
  ~CoreFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  CoreFolder(const CoreFolder&) = delete;
  CoreFolder& operator=(const CoreFolder&) = delete;
};

// The kernel says in the wait status whether it dumped a core, wherever
// core_pattern sends it. A pattern that names a file in the working
// directory ("core", "core.%p") must also have made one there, or none.
void expect_core(Core expected, int wait_status, const CoreFolder& folder) {
  const bool dumped = expected == Core::dumped;
  std::ifstream pattern_file("/proc/sys/kernel/core_pattern");
  std::string pattern;
  std::getline(pattern_file, pattern);
  SCOPED_TRACE("core_pattern " + pattern);
  EXPECT_EQ(dumped, WCOREDUMP(wait_status) != 0) << "the kernel's core dump flag";
  if (pattern.empty() || pattern.front() == '|' || pattern.find('/') != std::string::npos) return;
  std::error_code failed;
  const bool has_file = std::filesystem::directory_iterator(folder.path, failed) !=
                        std::filesystem::directory_iterator();
  EXPECT_EQ(dumped, has_file) << "a core file in " << folder.path;
}

void run_case(const TerminalCase& c, const termios& usual) {
  termios before = usual;
  if (c.stty != nullptr) c.stty(before);
  test_support::PtyLaunch launch;
  launch.mode = before;
  // The program's environment is set whatever the test's own is (a CI job
  // may have no TERM, or another locale).
  switch (c.term) {
    case Term::xterm: launch.environment.emplace_back("TERM=xterm"); break;
    case Term::dumb: launch.environment.emplace_back("TERM=dumb"); break;
    case Term::unset: launch.environment.emplace_back("TERM"); break;
  }
  launch.environment.emplace_back("LOCPATH");
  switch (c.locale) {
    case Locale::utf8: launch.environment.emplace_back("LC_ALL=C.UTF-8"); break;
    case Locale::c: launch.environment.emplace_back("LC_ALL=C"); break;
    case Locale::latin1:
    case Locale::latin1_unnamed:
      if (latin1_locale_folder().empty()) {
        GTEST_SKIP() << "no ISO-8859-1 locale could be made: localedef -i en_US -f ISO-8859-1 "
                        "needs localedef (Debian: libc-bin) and the locale sources in "
                        "/usr/share/i18n (Debian: apt-get install locales)";
      }
      launch.environment.emplace_back(c.locale == Locale::latin1 ? "LC_ALL=en_US.ISO-8859-1"
                                                                 : "LC_ALL=en_XX");
      launch.environment.push_back("LOCPATH=" + latin1_locale_folder());
      break;
    case Locale::latin1_not_installed:
      launch.environment.emplace_back("LC_ALL=xx_XX.ISO-8859-1");
      break;
    case Locale::unnamed_uninstalled:
      launch.environment.emplace_back("LC_ALL");
      launch.environment.emplace_back("LC_CTYPE");
      launch.environment.emplace_back("LANG=xx_YY");
      break;
  }
  if (c.start == Start::stdin_pipe) launch.stdin_pipe = "12\n";
  launch.stdout_to_pipe = c.start == Start::stdout_pipe || c.start == Start::stdout_unread;
  launch.stdout_reader_gone = c.start == Start::stdout_unread;
  if (c.start == Start::stdout_full) launch.stdout_file = "/dev/full";
  launch.stdout_closed = c.start == Start::stdout_closed;
  launch.stdin_read_only = c.start == Start::stdout_closed;
  if (c.start == Start::sigint_ignored) launch.ignored_signals.push_back(SIGINT);
  launch.size_unset = c.start == Start::unsized_pty;
  std::optional<CoreFolder> core_folder;
  if (c.ending.core != Core::not_checked) {
    core_folder.emplace();
    ASSERT_FALSE(core_folder->path.empty()) << "no folder for the core dump";
    launch.core_unlimited = true;
    launch.working_directory = core_folder->path;
    // AddressSanitizer's runtime turns core dumps off at the start unless
    // told otherwise; the row is about the program's own choice.
    const char* asan = std::getenv("ASAN_OPTIONS");
    launch.environment.push_back("ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                                 (asan != nullptr && *asan != '\0' ? ":" : "") +
                                 "disable_coredump=0");
  }
  test_support::PtyRun run;
  std::string error;
  ASSERT_TRUE(run.start(launch, error)) << error;

  std::vector<Step> steps = c.steps;
  std::vector<std::string_view> shown = c.shown;
  std::vector<std::string_view> not_shown = c.not_shown;
  if (c.ending.at_closing_key) {
    steps.push_back({.after = kClosing, .mode = Mode::line_taken, .keys = kClosingKey});
    // A pipe gets the exact bytes; a terminal's line ends are CR LF.
    shown.push_back(c.start == Start::stdout_pipe ? std::string_view(test_support::kClosing)
                                                  : kClosing);
    not_shown.push_back(kClosingKey);
  }

  std::size_t seen = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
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
    if (step.columns != 0) {
      ASSERT_TRUE(run.resize(step.columns));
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
    if (core_folder) expect_core(c.ending.core, run.wait_status(), *core_folder);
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
  EXPECT_EQ(visible(c.ending.queued), visible(run.queued_input()));

  const std::string& output = run.output();
  std::size_t at = 0;
  for (const std::string_view text : shown) {
    const std::size_t found = output.find(text, at);
    EXPECT_NE(std::string::npos, found)
        << "not shown in order: " << visible(text) << "\noutput: " << visible(output);
    if (found != std::string::npos) at = found + text.size();
  }
  for (const std::string_view text : not_shown) {
    EXPECT_EQ(std::string::npos, output.find(text)) << "shown: " << visible(text);
  }
  at = 0;
  for (const std::string_view text : c.on_terminal) {
    const std::size_t found = run.screen().find(text, at);
    EXPECT_NE(std::string::npos, found) << "not on the terminal in order: " << visible(text)
                                        << "\nterminal: " << visible(run.screen());
    if (found != std::string::npos) at = found + text.size();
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
