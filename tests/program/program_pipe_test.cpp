// The real program through pipes: the exact bytes that follow the title
// screen, and the exit status.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process/program_run.hpp"
#include "tests/support/program_texts.hpp"
#include "tests/support/test_name.hpp"

namespace veldo {
namespace {

using test_support::after_prompt;
using test_support::heading;
using test_support::kClosing;
using test_support::kLongRule;
using test_support::kPause;
using test_support::kPrompt;
using test_support::kRejection;
using test_support::kShortRule;
using test_support::run_program_on;

// Counts matches by moving one character on from each hit, not past it, so overlapping matches
// count too: "aa" is found twice in "aaa". An empty part would match at every position, so callers
// pass text.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The rows are filled by position, so the order of these fields is part of the table's meaning.
// The expected text starts after the prompt because the test cuts the output there before it
// compares.
struct ExactCase {
  std::string name;
  std::string input;
  std::string expected;  // every byte after the prompt
  int exit_status;
};

// A rejected line gives the rejection text alone and status 1. A prime has no numbered block and
// ends with the short rule, while a composite number gets one block for each pair, then a summary
// closed by the long rule. The summary's wording changes with the count: 4 has "una sola
// scomposizione", 12 has "le seguenti 2 scomposizioni".
const std::vector<ExactCase> kExactCases = {
    {"zero", "0\n", kRejection, 1},
    {"empty line", "\n", kRejection, 1},
    {"no input at all", "", kRejection, 1},
    {"two zeros", "00\n", kRejection, 1},
    {"zero after a space", " 0\n", kRejection, 1},
    {"zero before a space", "0 \n", kRejection, 1},
    {"the bound itself", "9000000000000000000\n", kRejection, 1},
    {"a sign", "+12\n", kRejection, 1},
    {"a lone CR is not a line end", "12\r34\n", kRejection, 1},
    {"one", "1\n", heading("1") + "\n\n\n\n\r 1 ---> NUMERO PRIMO!\n\n\n" + kShortRule + kClosing,
     0},
    {"a prime", "97\n",
     heading("97") + "\n\n\n\n\r 97 ---> NUMERO PRIMO!\n\n\n" + kShortRule + kClosing, 0},
    {"a square with one pair", "4\n",
     heading("4") + "\n\n\n\r Scomposizione (1)\n\n\r2 x 2 = 4" + kShortRule +
         "\n\n\n\r - RIEPILOGO -\n\n\r il numero 4 ammette una sola scomposizione in due "
         "fattori:\n\n\r1) ---> 2 x 2 = 4" +
         kLongRule + kClosing,
     0},
    {"two pairs, line ended by CR LF", "12\r\n",
     heading("12") + "\n\n\n\r Scomposizione (1)\n\n\r3 x 4 = 12" + kShortRule +
         "\n\n\n\r Scomposizione (2)\n\n\r2 x 6 = 12" + kShortRule +
         "\n\n\n\r - RIEPILOGO -\n\n\r il numero 12 ammette le seguenti 2 scomposizioni in "
         "due fattori:\n\n\r1) ---> 3 x 4 = 12\n\r2) ---> 2 x 6 = 12" +
         kLongRule + kClosing,
     0},
    {"a pair whose factors differ by an odd amount near a hundred million", "200000014\n",
     heading("200000014") + "\n\n\n\r Scomposizione (1)\n\n\r2 x 100000007 = 200000014" +
         kShortRule +
         "\n\n\n\r - RIEPILOGO -\n\n\r il numero 200000014 ammette una sola scomposizione in "
         "due fattori:\n\n\r1) ---> 2 x 100000007 = 200000014" +
         kLongRule + kClosing,
     0},
    {"the largest prime below the bound", "8999999999999999983\n",
     heading("8999999999999999983") + "\n\n\n\n\r 8999999999999999983 ---> NUMERO PRIMO!\n\n\n" +
         kShortRule + kClosing,
     0},
};

// GoogleTest names a failing row by this, not by its bytes.
void PrintTo(const ExactCase& c, std::ostream* out) { *out << c.name; }

class WritesExactlyTheseBytes : public testing::TestWithParam<ExactCase> {};

TEST_P(WritesExactlyTheseBytes, AfterThePrompt) {
  const ExactCase& c = GetParam();
  const auto result = run_program_on(c.input);
  // Stops here on a hang, so that a run cut short is reported as one and not as a difference in
  // bytes.
  ASSERT_FALSE(result.hung);
  EXPECT_EQ(c.expected, after_prompt(result.output));
  EXPECT_EQ(c.exit_status, result.exit_status);
}

INSTANTIATE_TEST_SUITE_P(ProgramThroughPipes, WritesExactlyTheseBytes,
                         testing::ValuesIn(kExactCases), test_support::RowName());

// 36 has the pairs 6x6, 4x9, 3x12, 2x18; 1000 those below.
TEST(ProgramThroughPipes, ListsPairsInAscendingOrderOfTheirSum) {
  // The order follows the sum of the factors: for 1000 it goes 25 + 40 = 65, 20 + 50 = 70, and so
  // on up to 2 + 500 = 502. A number added here needs at least two pairs, because the text
  // expected below is the plural form, and fewer than twenty, because it holds no pause.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"36", {"6 x 6 = 36", "4 x 9 = 36", "3 x 12 = 36", "2 x 18 = 36"}},
      {"100", {"10 x 10 = 100", "5 x 20 = 100", "4 x 25 = 100", "2 x 50 = 100"}},
      {"1000",
       {"25 x 40 = 1000", "20 x 50 = 1000", "10 x 100 = 1000", "8 x 125 = 1000", "5 x 200 = 1000",
        "4 x 250 = 1000", "2 x 500 = 1000"}},
  };
  for (const auto& [n, pairs] : cases) {
    SCOPED_TRACE(n);
    const std::string output = after_prompt(run_program_on(n + "\n").output);
    // The program writes all the blocks before the summary, so the two texts grow side by side
    // from the same pair and number and are joined after the loop.
    std::string blocks;
    std::string summary;
    for (std::size_t j = 0; j < pairs.size(); ++j) {
      const std::string number = std::to_string(j + 1);
      blocks += "\n\n\n\r Scomposizione (" + number + ")\n\n\r" + pairs[j] + kShortRule;
      // Starts with its own line break. With the newline that ends "fattori:" this gives the blank
      // line before entry 1.
      summary += "\n\r" + number + ") ---> " + pairs[j];
    }
    EXPECT_EQ(heading(n) + blocks + "\n\n\n\r - RIEPILOGO -\n\n\r il numero " + n +
                  " ammette le seguenti " + std::to_string(pairs.size()) +
                  " scomposizioni in due fattori:\n" + summary + kLongRule + kClosing,
              output);
  }
}

// The list holds one entry for each pause expected, and an entry may be just the start of its
// line, such as "40) ---> ".
struct PauseCase {
  std::string n;
  std::size_t pairs;
  std::vector<std::string> lines_before_a_pause;
};

// The summary pauses after every twentieth list line, the last one
// included; the end of input counts as the key at each pause.
TEST(ProgramThroughPipes, SummaryPausesAfterEveryTwentyLines) {
  // The counts come from the divisors, without the pair 1 x n: 2880 has 42 divisors, so 21 pairs
  // less one is 20. That puts its last line exactly on a pause, while 1680, with 19, stops just
  // short of one.
  const std::vector<PauseCase> cases = {
      {"2880", 20, {"20) ---> 2 x 1440 = 2880"}},
      {"5040", 29, {"20) ---> 12 x 420 = 5040"}},
      {"27720", 47, {"20) ---> ", "40) ---> "}},
      {"1680", 19, {}},
  };
  for (const PauseCase& c : cases) {
    SCOPED_TRACE(c.n);
    const auto result = run_program_on(c.n + "\n");
    EXPECT_EQ(0, result.exit_status);
    const std::string& output = result.output;
    EXPECT_EQ(c.pairs, occurrences(output, " Scomposizione ("));
    EXPECT_EQ(c.lines_before_a_pause.size(), occurrences(output, kPause));
    for (const std::string& line : c.lines_before_a_pause) {
      // The line break in front ties the match to the start of a line, so "20) " cannot match
      // inside a longer number.
      const std::size_t at = output.find("\n\r" + line);
      ASSERT_NE(std::string::npos, at) << line;
      // Starts past the line's own leading break; a search from its first character would find
      // that same newline again.
      const std::size_t end = output.find_first_of('\n', at + 2);
      ASSERT_NE(std::string::npos, end);
      EXPECT_EQ(kPause, output.substr(end, kPause.size())) << line;
      // The conversion stops at the parenthesis: "20) ---> 2 x 1440 = 2880" gives 20, so the line
      // expected next starts with "21) ---> ".
      const std::string next = std::to_string(std::stoi(line) + 1) + ") ---> ";
      const std::string after_pause = output.substr(end + kPause.size());
      // When the pause falls on the last pair, as for 2880, no list line is left and the ending
      // must follow directly.
      if (std::stoul(line) == c.pairs) {
        EXPECT_EQ(kLongRule + kClosing, after_pause);
      } else {
        EXPECT_EQ("\n\r" + next, after_pause.substr(0, 2 + next.size()));
      }
    }
  }
}

// A reader at the other end of the pipe, a script that answers what it
// reads, sees a pause's text before the pause waits for its key. The key is
// sent only once the text has come: text held back until the key would
// leave both sides waiting, and the run would hang.
TEST(ProgramThroughPipes, APauseIsShownBeforeItWaitsForItsKey) {
  test_support::ProgramRun run;
  run.input_ahead = "5040\n";
  run.send_input_after = kPause;
  run.input = "x";
  const auto result = test_support::run_program_with(run);
  ASSERT_FALSE(result.hung) << "the pause's text did not come before its key";
  EXPECT_EQ(0, result.exit_status);
  const std::string& output = result.output;
  const std::size_t pause = output.find(kPause);
  ASSERT_NE(std::string::npos, pause);
  EXPECT_EQ("\n\r21) ---> ", output.substr(pause + kPause.size(), 11)) << "the list goes on";
  EXPECT_EQ(1U, occurrences(output, kPause));
  const std::string ending = kLongRule + kClosing;
  // Without this check a shorter output would make the unsigned subtraction below wrap around, and
  // substr would throw instead of the test failing with a message.
  ASSERT_GE(output.size(), ending.size());
  EXPECT_EQ(ending, output.substr(output.size() - ending.size()));
}

TEST(ProgramThroughPipes, TitleComesFirstAndPromptFollowsIt) {
  const auto result = run_program_on("12\n");
  const std::string& output = result.output;
  ASSERT_EQ("\n\n\n\r\n\r", output.substr(0, 6)) << "no clearing on a pipe, then the title";
  EXPECT_EQ(std::string::npos, output.find('\x1b'));
  const std::size_t prompt = output.find(kPrompt);
  ASSERT_NE(std::string::npos, prompt);
  // The nine characters are the five of "* * *" and two line breaks of two characters each, so
  // nothing may stand between the title's end and the prompt.
  EXPECT_EQ("* * *\n\r\n\r", output.substr(prompt - 9, 9));
  EXPECT_EQ(1U, occurrences(output, kPrompt));
}

}  // namespace
}  // namespace veldo
