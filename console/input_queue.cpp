#include "console/input_queue.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace veldo {

void InputQueue::consume(std::size_t count) {
  start += count;
  if (start == bytes.size()) {
    bytes.clear();
    start = 0;
  }
}

InputQueue& input_queue() {
  static InputQueue queue;
  return queue;
}

bool queue_has_key(const InputQueue& in) {
  return in.kept_code != kNoExtendedCode || !in.unread().empty() || in.at_end;
}

bool take_kept_code(InputQueue& in, int& code) {
  if (in.kept_code == kNoExtendedCode) return false;
  code = in.kept_code;
  in.kept_code = kNoExtendedCode;
  return true;
}

int hand_out(InputQueue& in, const KeyPress& key) {
  in.kept_code = key.extended_code;
  return key.code;
}

std::string take_line(InputQueue& in, std::size_t max_kept, const std::function<bool()>& fill) {
  std::string line;
  std::size_t length = 0;  // the whole line, also the bytes not kept
  char last = 0;
  for (;;) {
    const std::string_view unread = in.unread();
    const std::size_t lf = unread.find('\n');
    const std::string_view part = unread.substr(0, lf);
    // One byte beyond max_kept is held, so that a CR at that place can still
    // turn out to be part of the line end.
    if (line.size() <= max_kept) {
      line.append(part.substr(0, max_kept + 1 - line.size()));
    }
    length += part.size();
    if (!part.empty()) last = part.back();
    if (lf != std::string_view::npos) {
      in.consume(lf + 1);
      if (length > 0 && last == '\r') {
        --length;
        if (line.size() > length) line.resize(length);
      }
      break;
    }
    in.consume(unread.size());
    if (in.at_end || !fill()) break;
  }
  if (line.size() > max_kept) line.resize(max_kept);
  return line;
}

}  // namespace veldo
