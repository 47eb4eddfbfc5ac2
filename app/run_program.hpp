#pragma once

namespace veldo {

// The whole run: title, prompt, one line, then the report or the rejection,
// and a wait for a key. Returns the exit status: 0 after a decomposition,
// 1 after rejected input.
int run_program();

}  // namespace veldo
