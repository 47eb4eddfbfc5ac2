#pragma once
// The program's fixed texts as the end-to-end tests expect them, written out
// here rather than taken from the program, so that a changed byte in the
// program fails a test.
//
// The words are what a terminal shows; the full texts are the exact bytes
// through a pipe, line ends included (at a terminal, ONLCR turns each LF
// into CR LF, so only the words are found there as they stand).

#include <cstddef>
#include <string>
#include <string_view>

namespace veldo::test_support {

inline constexpr std::string_view kPromptWords =
    "Immettere un intero positivo minore di 9.000.000.000.000.000.000 ---> ";
inline constexpr std::string_view kPauseWords = "Per continuare, premere un tasto qualsiasi...";
inline constexpr std::string_view kClosingWords = "Premere un tasto qualsiasi per terminare...";
inline constexpr std::string_view kRejectionWords = "ERRORE DI INPUT!";

// The prompt for the number, after the title.
inline const std::string kPrompt = "\n\r " + std::string(kPromptWords) + "\n\n\r";
// After every twentieth line of the summary.
inline const std::string kPause = "\n\n " + std::string(kPauseWords) + "\n";
// The last text of a run that made its report.
inline const std::string kClosing = "\n\r " + std::string(kClosingWords) + "\n";
// Everything after the prompt when the line is not a number in range.
inline const std::string kRejection = "\n\n\r " + std::string(kRejectionWords) + "\n" + kClosing;

// The rule under each block of the report, and the one under its end.
inline const std::string kShortRule = "\n\r" + std::string(58, '=');
inline const std::string kLongRule = "\n\n\r" + std::string(79, '=');

// The report's first lines, for the number n as it was typed.
inline std::string heading(const std::string& n) {
  return "\n\n Inizio scomposizione del numero " + n + " in DUE FATTORI" + kShortRule;
}

// What the program wrote after its prompt; a text that says so when the
// output holds no prompt, which then fails the comparison it is in.
inline std::string after_prompt(const std::string& output) {
  const std::size_t at = output.find(kPrompt);
  if (at == std::string::npos) return "<no prompt in: " + output.substr(0, 200) + ">";
  return output.substr(at + kPrompt.size());
}

}  // namespace veldo::test_support
