#include "console/virtual_keys.hpp"

#include "console/pc_keys.hpp"

namespace veldo {

int extended_code_of_key(unsigned virtual_key, unsigned scan_code) {
  constexpr unsigned kVkF1 = 0x70;
  constexpr unsigned kVkF10 = 0x79;
  if (virtual_key >= kVkF1 && virtual_key <= kVkF10) {
    return pc_key::kF1 + static_cast<int>(virtual_key - kVkF1);
  }
  switch (virtual_key) {
    case 0x26: return pc_key::kUp;        // VK_UP
    case 0x28: return pc_key::kDown;      // VK_DOWN
    case 0x27: return pc_key::kRight;     // VK_RIGHT
    case 0x25: return pc_key::kLeft;      // VK_LEFT
    case 0x24: return pc_key::kHome;      // VK_HOME
    case 0x23: return pc_key::kEnd;       // VK_END
    case 0x2D: return pc_key::kInsert;    // VK_INSERT
    case 0x2E: return pc_key::kDelete;    // VK_DELETE
    case 0x21: return pc_key::kPageUp;    // VK_PRIOR
    case 0x22: return pc_key::kPageDown;  // VK_NEXT
    case 0x7A: return pc_key::kF11;       // VK_F11
    case 0x7B: return pc_key::kF12;       // VK_F12
    default: return static_cast<int>(scan_code);
  }
}

}  // namespace veldo
