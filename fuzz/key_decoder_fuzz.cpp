// The key decoder on any bytes. What it promises: a key is at least one byte
// and at most the bytes given, nothing past them is read (the bytes sit in a
// buffer of exactly their size, under AddressSanitizer), "need more" leaves
// the key untouched and is never the answer once no more may come; a key
// without a character is 0 with its PC code to follow, and a character of
// several bytes is their well-formed UTF-8. Beyond that, a decided key does
// not change when more bytes follow: a terminal read one byte at a time
// gives the keys of one read of all.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "console/key_decoder.hpp"
#include "console/pc_keys.hpp"
#include "fuzz/fuzz_check.hpp"
#include "tests/support/reference_utf8.hpp"

namespace veldo::fuzz {
namespace {

bool same_key(const KeyPress& a, const KeyPress& b) {
  return a.code == b.code && a.extended_code == b.extended_code && a.length == b.length;
}

// Whether `key_bytes` are one whole, well-formed UTF-8 character, `code`.
bool is_utf8_of(std::string_view key_bytes, int code) {
  std::uint32_t code_point = 0;
  std::size_t length = 0;
  return test_support::reference_decode_utf8(key_bytes, code_point, length) &&
         length == key_bytes.size() && code_point == static_cast<std::uint32_t>(code);
}

// A key that no decoder writes: it shows whether "need more" wrote.
const KeyPress kUntouched{-7, -7, 7777};

// Decodes with the bytes alone in a heap block of their exact size.
bool decode_exact(std::string_view bytes, bool more_may_come, KeyPress& key) {
  const auto copy = std::make_unique<char[]>(bytes.size());
  std::memcpy(copy.get(), bytes.data(), bytes.size());
  return decode_key(std::string_view(copy.get(), bytes.size()), more_may_come, key);
}

void check_key(std::string_view bytes, const KeyPress& key) {
  require(key.length >= 1 && key.length <= bytes.size(), "a key is 1 to all of the bytes");
  if (key.extended_code != kNoExtendedCode) {
    require(key.code == 0, "a key with a PC code to follow has no character");
    require(pc_key::is_extended_code(key.extended_code), "the PC code is one of the table's");
    return;
  }
  require(key.code >= 1 && key.code <= 0x10ffff, "a character is a code point other than 0");
  require(!test_support::reference_is_surrogate(static_cast<std::uint32_t>(key.code)),
          "a character is no surrogate");
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (key.length > 1 && first != 0x1b && !is_utf8_of(bytes.substr(0, key.length), key.code)) {
    // A character cut short, by the end or by a byte that cannot continue
    // it: the bytes so far are one key, named by its lead byte.
    const std::size_t whole = test_support::reference_lead_length(first);
    bool continued = true;
    for (std::size_t i = 1; i < key.length; ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      continued = continued && test_support::reference_is_continuation(b);
    }
    require(key.code == first && first >= 0xc2 && first <= 0xf4 && key.length < whole && continued,
            "a character of several bytes is their UTF-8, or its lead byte when cut short");
  }
  if (key.length == 1 && first != 0) {
    // A single byte is its own value, or the lead byte of a character cut
    // short or broken, which is reported as that byte.
    require(key.code == first, "a one-byte key is that byte");
  }
}

void check_first_key(std::string_view bytes) {
  KeyPress ended = kUntouched;
  require(decode_exact(bytes, false, ended), "with no more to come a key is always decoded");
  check_key(bytes, ended);

  KeyPress open = kUntouched;
  if (decode_exact(bytes, true, open)) {
    require(same_key(open, ended), "a key decided while more may come is the one at the end");
  } else {
    require(same_key(open, kUntouched), "\"need more\" leaves the key untouched");
  }

  // The bytes arriving one by one: the first prefix that decides a key,
  // decides this one.
  for (std::size_t k = 1; k <= bytes.size(); ++k) {
    KeyPress partial = kUntouched;
    if (decode_exact(bytes.substr(0, k), true, partial)) {
      require(same_key(partial, open), "a key decided on a prefix stays decided");
      break;
    }
  }

  // The key's own bytes, ended there, are the same key.
  KeyPress alone = kUntouched;
  require(decode_exact(bytes.substr(0, ended.length), false, alone) && same_key(alone, ended),
          "a key's own bytes are that key");
}

}  // namespace
}  // namespace veldo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  // Key by key through the whole input, as read_key takes them from its
  // buffer; each step must move on.
  while (!rest.empty()) {
    veldo::fuzz::check_first_key(rest);
    veldo::KeyPress key;
    veldo::decode_key(rest, false, key);
    rest.remove_prefix(key.length);
  }
  return 0;
}
