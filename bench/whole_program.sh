#!/usr/bin/env bash
# The whole program as a user meets it: the table of bench/spawn_timer.cpp
# (each run a process started without a shell, the commands interleaved
# round by round, medians), then the system calls of the longest report.
# Usage: bench/whole_program.sh [build-dir] [rounds]
set -euo pipefail
build=${1:-build}
rounds=${2:-200}
program="$build/veldo"
timer="$build/bench/veldo_spawn_timer"
for file in "$program" "$timer"; do
  [[ -x $file ]] || { echo "no $file: build it first" >&2; exit 1; }
done

"$timer" --rounds "$rounds" --program "$program" --empty "$build/bench/veldo_empty_program"

most_divisors=8976124847866176000
input=$(mktemp)
trap 'rm -f "$input"' EXIT
printf '%s\n' "$most_divisors" > "$input"
if command -v strace > /dev/null; then
  summary=$(strace -c -f "$program" < "$input" 2>&1 > /dev/null)
  calls=$(awk '$NF == "total" { print $4 }' <<< "$summary")
  writes=$(awk '$NF == "write" { print $4 }' <<< "$summary")
  echo
  echo "system calls, N = $most_divisors: $calls in all, $writes of them write"
fi
