#pragma once
// The codes of a Windows console's key events, turned into the codes that
// the terminal decoder gives (key_decoder.hpp): a key without a character
// is 0, then its PC keyboard extended code. The numbers are Windows'
// virtual-key codes, fixed by its ABI; nothing here needs Windows itself.

namespace veldo {

// The PC keyboard's extended code of a key without a character, from its
// virtual-key code (VK_UP is 0x26) and its scan code: Up 72, F1 59, F11
// 133, F12 134, as the terminal decoder gives them. A key outside the
// decoder's table gives its scan code, which is what the PC keyboard's
// extended codes are for most keys. O(1).
int extended_code_of_key(unsigned virtual_key, unsigned scan_code);

}  // namespace veldo
