#!/usr/bin/env bash
# Builds VELDO and runs every check; exits non-zero at the first failure.
#
#   1. Release build, the whole test suite.
#   2. The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
#      asserts on: the first finding aborts the process it is in.
#   3. clang-tidy over the sources, the tests and the fuzz targets (.clang-tidy).
#   4. Each fuzz target for FUZZ_SECONDS (default 60) from a copy of its seed
#      corpus in fuzz/corpus/<name>/; a crash, a leak or a timeout fails.
#   5. The Windows build, cross-built with MinGW-w64 (preset "windows"): its
#      unit tests under Wine, the pipe tests of stage 1 run against
#      veldo.exe under Wine, and the console test in tmux.
#
# Needs: cmake, ninja, g++, GoogleTest, clang++, clang-tidy and libFuzzer
# (Debian: clang clang-tidy libclang-rt-14-dev), MinGW-w64, Wine and tmux
# (g++-mingw-w64-x86-64-posix wine64 wine tmux); .ci/run installs them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

fuzz_seconds=${FUZZ_SECONDS:-60}
jobs=$(nproc)

stage=""
stage_started=0
timings=()
begin() {
  stage=$1
  stage_started=$SECONDS
  printf '\n==== %s\n' "$stage"
}
end() { timings+=("$(printf '%-34s %5d s' "$stage" $((SECONDS - stage_started)))"); }
trap 'printf "\n==== FAILED: %s\n" "$stage" >&2' ERR

# The configurations are CMakePresets.json's; the checks add warnings as
# errors, which a user's build leaves off.
begin "release build and tests"
cmake --preset release -DVELDO_WERROR=ON
cmake --build --preset release
ctest --preset release --timeout 600 --parallel "$jobs"
end

begin "sanitized build and tests"
cmake --preset sanitize -DVELDO_WERROR=ON
cmake --build --preset sanitize
# The tests start the sanitized program too; it inherits these, so a finding
# in the child aborts it, which its test sees as a signal and a report on
# standard error.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=abort_on_error=1:halt_on_error=1:print_stacktrace=1
ctest --preset sanitize --timeout 1200 --parallel "$jobs"
end

# The fuzz build is configured first: its compile database, made by Clang,
# is the one that holds the fuzz targets.

begin "clang-tidy"
cmake --preset fuzz -DVELDO_WERROR=ON >/dev/null
root=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Only findings are shown: the log of a clean run is a line per file.
tidy() {
  if ! run-clang-tidy -quiet -j "$jobs" "$@" >"$work/tidy.log" 2>&1; then
    grep -v -E $'^(\e\\[[0-9;]*m)*(clang-tidy-[0-9]+ |[0-9]+ warnings? generated|Suppressed [0-9]+ warnings|Use -header-filter)' \
      "$work/tidy.log"
    return 1
  fi
}
# The sanitized build's database has every source but the fuzz targets, with
# asserts on; its GCC-only warning options mean nothing to clang-tidy.
tidy -p build-sanitize -extra-arg=-Wno-unknown-warning-option \
  "$root/(app|console|numbers|factoring|decomposition|tests)/"
tidy -p build-fuzz "$root/fuzz/"
echo "no findings"
end

begin "fuzz targets, ${fuzz_seconds} s each"
cmake --build --preset fuzz
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  target=build-fuzz/fuzz/${name}_fuzz
  run="$work/$name"
  # The run grows its corpus; the committed seeds stay as they are.
  mkdir -p "$run/corpus"
  cp -R "$corpus." "$run/corpus/"
  # libFuzzer logs every input that adds coverage: the log is shown whole
  # only when the run fails.
  if ! "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$run/" -print_final_stats=1 "$run/corpus" >"$run/log" 2>&1; then
    cat "$run/log"
    for artifact in "$run"/crash-* "$run"/leak-* "$run"/timeout-* "$run"/oom-*; do
      [[ -e $artifact ]] || continue
      printf '\n%s failed on %s:\n' "$name" "$(basename "$artifact")"
      od -A x -t x1z "$artifact" | head -n 20
    done
    false
  fi
  printf '%-14s %s\n' "$name" "$(grep -E '^Done [0-9]+ runs' "$run/log")"
done
end

begin "windows build and tests"
cmake --preset windows -DVELDO_WERROR=ON
cmake --build --preset windows
# clang-tidy over the Windows console and the Windows test launcher, parsed
# for the MinGW-w64 target with the cross compiler's C++ library.
mingw_cxx=/usr/lib/gcc/x86_64-w64-mingw32/$(x86_64-w64-mingw32-g++-posix -dumpversion)/include/c++
# One clang-tidy per file, all at once: each parses the whole of windows.h.
windows_sources=(console/windows_*.cpp tests/support/start_without_handles.cpp)
tidy_runs=()
for source in "${windows_sources[@]}"; do
  clang-tidy -quiet "$source" -- --target=x86_64-w64-mingw32 -std=c++20 -I. \
    -isystem "$mingw_cxx" -isystem "$mingw_cxx/x86_64-w64-mingw32" -isystem "$mingw_cxx/backward" \
    >"$work/tidy-$(basename "$source").log" 2>&1 &
  tidy_runs+=($!)
done
tidy_failed=0
for i in "${!tidy_runs[@]}"; do
  if ! wait "${tidy_runs[$i]}"; then
    cat "$work/tidy-$(basename "${windows_sources[$i]}").log"
    tidy_failed=1
  fi
done
((tidy_failed == 0))
# A private Wine prefix in the build folder. Its server and services are
# started once, before any test, with their output in a file: started by
# the first test instead, they would hold that test's standard error open
# for seconds and make GoogleTest's discovery time out.
export WINEPREFIX=$root/build-windows/wine-prefix WINEDEBUG=-all
wineserver=/usr/lib/wine/wineserver
mkdir -p "$WINEPREFIX"
"$wineserver" -p
trap 'rm -rf "$work"; "$wineserver" -k 2>/dev/null || true' EXIT
/usr/lib/wine/wine64 wineboot -i >build-windows/wineboot.log 2>&1
ctest --preset windows --timeout 600 --parallel "$jobs"
# The same pipe tests as in stage 1, against veldo.exe: the expected bytes
# with a CR before every LF, the same exit statuses.
VELDO_WINDOWS_PROGRAM=$root/build-windows/veldo.exe \
  ctest --preset release --timeout 600 --parallel "$jobs" \
  -R '^(ProgramThroughPipes|HostileInput|HostileStreams)\.'
bash tests/windows_console_test.sh build-windows/veldo.exe
"$wineserver" -k || true
"$wineserver" -w
end

printf '\n==== all checks passed\n'
printf '%s\n' "${timings[@]}"
