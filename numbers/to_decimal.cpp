#include "numbers/decimal.hpp"

#include <algorithm>

namespace veldo {

// The plain rendering, one digit per division: the reference that the fast
// one is tested against.
std::string to_decimal(std::uint64_t value) {
  std::string text;
  do {
    text.push_back(static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  std::reverse(text.begin(), text.end());
  return text;
}

}  // namespace veldo
