// A key at a Windows console must give the code that the same key gives at
// a terminal: the two tables are written apart, so they are held together
// here, key by key.

#include "console/virtual_keys.hpp"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/key_decoder.hpp"

namespace veldo {
namespace {

struct SameKey {
  const char* name;
  unsigned virtual_key;       // Windows' VK_ code of the key
  std::string_view sequence;  // what a terminal sends for it
};

TEST(VirtualKeys, GiveTheCodesThatTheTerminalSequencesGive) {
  const std::vector<SameKey> keys = {
      {"Up", 0x26, "\x1b[A"},         {"Down", 0x28, "\x1b[B"},    {"Right", 0x27, "\x1b[C"},
      {"Left", 0x25, "\x1b[D"},       {"Home", 0x24, "\x1b[H"},    {"End", 0x23, "\x1b[F"},
      {"Insert", 0x2d, "\x1b[2~"},    {"Delete", 0x2e, "\x1b[3~"}, {"Page Up", 0x21, "\x1b[5~"},
      {"Page Down", 0x22, "\x1b[6~"}, {"F1", 0x70, "\x1bOP"},      {"F2", 0x71, "\x1bOQ"},
      {"F3", 0x72, "\x1bOR"},         {"F4", 0x73, "\x1bOS"},      {"F5", 0x74, "\x1b[15~"},
      {"F6", 0x75, "\x1b[17~"},       {"F7", 0x76, "\x1b[18~"},    {"F8", 0x77, "\x1b[19~"},
      {"F9", 0x78, "\x1b[20~"},       {"F10", 0x79, "\x1b[21~"},   {"F11", 0x7a, "\x1b[23~"},
      {"F12", 0x7b, "\x1b[24~"},
  };
  for (const SameKey& key : keys) {
    SCOPED_TRACE(key.name);
    KeyPress decoded;
    ASSERT_TRUE(decode_key(key.sequence, false, decoded));
    ASSERT_EQ(0, decoded.code);
    // A scan code that no row uses, so that a key missing from the table
    // cannot pass by giving it.
    EXPECT_EQ(decoded.extended_code, extended_code_of_key(key.virtual_key, 0xee));
  }
}

// Pause (VK_PAUSE, scan code 69) and the Windows key (VK_LWIN, 91) are in
// neither table: their scan codes stand in.
TEST(VirtualKeys, AKeyOutsideTheTableGivesItsScanCode) {
  EXPECT_EQ(69, extended_code_of_key(0x13, 69));
  EXPECT_EQ(91, extended_code_of_key(0x5b, 91));
}

}  // namespace
}  // namespace veldo
