#!/usr/bin/env bash
# Builds VELDO and runs every check; exits non-zero at the first failure.
#
#   1. Release build, the whole test suite.
#   2. The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
#      asserts on: the first finding aborts the process it is in.
#   3. clang-tidy over the sources, the tests and the fuzz targets (.clang-tidy).
#   4. Each fuzz target for FUZZ_SECONDS (default 60) from a copy of its seed
#      corpus in fuzz/corpus/<name>/; a crash, a leak or a timeout fails.
#
# Needs: cmake, ninja, g++, GoogleTest, clang++, clang-tidy and libFuzzer
# (Debian: clang clang-tidy libclang-rt-14-dev); .ci/run installs them.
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
# The sanitized build's database has every source, with asserts on; the fuzz
# targets are taken from the fuzz build's, where they are built as such. Its
# GCC-only warning options mean nothing to clang-tidy.
tidy -p build-sanitize -extra-arg=-Wno-unknown-warning-option \
  "$root/((app|console|numbers|factoring|decomposition|tests)/|fuzz/replay_main\.cpp)"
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

printf '\n==== all checks passed\n'
printf '%s\n' "${timings[@]}"
