#include "console/character_set.hpp"

namespace veldo {

// The Windows console is written in UTF-16, which shows the block under any
// code page, and a pipe or a file gets UTF-8 as everywhere else; no locale
// variable of a Unix shell has a say.
bool terminal_is_utf8() { return true; }

}  // namespace veldo
