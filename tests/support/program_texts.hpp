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

// The answers to --version and --help. The version is the project's,
// VELDO_VERSION, which the build defines for the tests that include this.
inline const std::string kVersionText = "VELDO " VELDO_VERSION
                                        "\n"
                                        "Copyright 2025-2026 The VELDO developers\n"
                                        "Licenza: MIT\n";

inline const std::string kHelpText =
    "Uso: veldo\n"
    "     veldo --help | --version\n"
    "\n"
    "VELDO chiede un intero positivo N minore di 9.000.000.000.000.000.000 ed\n"
    "elenca tutte le sue scomposizioni in due fattori, N = a x b con 2 <= a <= b,\n"
    "in ordine crescente di a + b, e il loro riepilogo, oppure il verdetto\n"
    "NUMERO PRIMO! quando non ne trova nessuna. Un numero per ogni esecuzione.\n"
    "\n"
    "Il numero si digita alla richiesta e si conferma con Invio. Con lo standard\n"
    "input su una pipe o un file, la prima riga porta il numero e nessuna pausa\n"
    "attende un tasto.\n"
    "\n"
    "Opzioni:\n"
    "  --help     questo aiuto (su Windows anche veldo.exe /?)\n"
    "  --version  nome, versione e licenza\n"
    "\n"
    "Stato di uscita:\n"
    "  0  scomposizione eseguita (anche di un numero primo)\n"
    "  1  riga rifiutata (ERRORE DI INPUT!) o argomento non riconosciuto\n"
    "  2  scrittura sullo standard output non riuscita\n"
    "Gli altri (un lettore dell'output che se ne va, un segnale) nel manuale.\n"
    "\n"
    "Manuale: man veldo (in italiano: man -L it veldo); su Windows README.txt,\n"
    "accanto a veldo.exe.\n";

// What the program wrote after its prompt; a text that says so when the
// output holds no prompt, which then fails the comparison it is in.
inline std::string after_prompt(const std::string& output) {
  const std::size_t at = output.find(kPrompt);
  if (at == std::string::npos) return "<no prompt in: " + output.substr(0, 200) + ">";
  return output.substr(at + kPrompt.size());
}

}  // namespace veldo::test_support
