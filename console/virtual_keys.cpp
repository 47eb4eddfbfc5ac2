#include "console/virtual_keys.hpp"

namespace veldo {

int extended_code_of_key(unsigned virtual_key, unsigned scan_code) {
  constexpr unsigned kF1 = 0x70;
  constexpr unsigned kF10 = 0x79;
  if (virtual_key >= kF1 && virtual_key <= kF10) return 59 + static_cast<int>(virtual_key - kF1);
  switch (virtual_key) {
    case 0x26: return 72;   // VK_UP
    case 0x28: return 80;   // VK_DOWN
    case 0x27: return 77;   // VK_RIGHT
    case 0x25: return 75;   // VK_LEFT
    case 0x24: return 71;   // VK_HOME
    case 0x23: return 79;   // VK_END
    case 0x2D: return 82;   // VK_INSERT
    case 0x2E: return 83;   // VK_DELETE
    case 0x21: return 73;   // VK_PRIOR, Page Up
    case 0x22: return 81;   // VK_NEXT, Page Down
    case 0x7A: return 133;  // VK_F11
    case 0x7B: return 134;  // VK_F12
    default: return static_cast<int>(scan_code);
  }
}

}  // namespace veldo
