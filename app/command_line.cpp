#include "app/command_line.hpp"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/command_line.hpp"
#include "console/output.hpp"

#ifndef VELDO_VERSION
#error "VELDO_VERSION must be the project's version"
#endif

namespace veldo {
namespace {

constexpr int kAnswered = 0;
constexpr int kRefused = 1;

// The version is the project's, the one that the packages and veldo.exe's
// version resource carry too.
constexpr std::string_view kVersionText = "VELDO " VELDO_VERSION
                                          "\n"
                                          "Copyright 2025-2026 The VELDO developers\n"
                                          "Licenza: MIT\n";

// Plain lines, without the console's CRs: a text for a terminal, a pager or
// grep. ASCII only, so that it reads the same whatever the character set.
constexpr std::string_view kHelpText =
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

bool is_help_switch(std::string_view argument) {
  return argument == "--help" || is_platform_help_switch(argument);
}

// The argument as it can stand in one line of standard error: a control
// character would end the line or steer the terminal, so each one is shown
// as \xHH instead, and the backslash as \\ to keep that unambiguous.
std::string quoted(std::string_view argument) {
  std::string text = "\"";
  for (const char c : argument) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      text += escape;
    } else if (c == '\\') {
      text += "\\\\";
    } else {
      text += c;
    }
  }
  text += '"';
  return text;
}

int refuse(std::string_view reason, std::string_view argument) {
  std::string line = "veldo: ";
  line += reason;
  line += ": ";
  line += quoted(argument);
  line += " (vedere veldo --help)";
  write_error_line(line);
  return kRefused;
}

}  // namespace

int answer_arguments(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument != "--version" && !is_help_switch(argument)) {
      return refuse("argomento non riconosciuto", argument);
    }
  }
  // Every argument is known, but each asks for a text of its own.
  if (arguments.size() > 1) return refuse("argomento di troppo", arguments[1]);
  write_text(arguments.front() == "--version" ? kVersionText : kHelpText);
  return kAnswered;
}

}  // namespace veldo
