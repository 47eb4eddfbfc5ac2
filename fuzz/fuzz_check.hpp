#pragma once
// What a fuzz target does when a property fails: say which, and abort, so
// that libFuzzer keeps the input as a crash and CI fails.

#include <cstdio>
#include <cstdlib>

namespace veldo::fuzz {

inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s\n", property);
  std::abort();
}

}  // namespace veldo::fuzz
