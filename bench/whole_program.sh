#!/usr/bin/env bash
# The whole program over a pipe: wall time per run against process start
# (N = 12) and against cat of the same output; peak resident memory; the
# number of system calls. Usage: bench/whole_program.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-30}
program="$build/veldo"
[[ -x $program ]] || { echo "no $program: build it first" >&2; exit 1; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT

input=$(mktemp)
trap 'rm -f "$out" "$input"' EXIT

# The median wall time, in milliseconds, of `runs` runs of a command with
# standard input from $input and output to /dev/null. The command is started
# straight from this shell, so a run costs one fork and exec, as the program
# itself does at a prompt.
median_ms() {
  local times=()
  for ((i = 0; i < runs; ++i)); do
    local start end
    start=$(date +%s%N)
    "$@" < "$input" > /dev/null
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.2f", t[int((NR + 1) / 2)] / 1000 }'
}

most_divisors=8976124847866176000
hard_semiprime=$((2147483659 * 3037000493))
printf '%s\n' "$most_divisors" | "$program" > "$out"
echo "output of $most_divisors: $(wc -c < "$out") bytes"
: > "$input"
echo "process start (true): $(median_ms true) ms"
for n in 12 8999999999999999983 "$hard_semiprime" "$most_divisors"; do
  printf '%s\n' "$n" > "$input"
  echo "veldo, N = $n: $(median_ms "$program") ms"
done
echo "cat of the output of $most_divisors: $(median_ms cat "$out") ms"

if [[ -x /usr/bin/time ]]; then
  for n in 12 "$hard_semiprime" "$most_divisors"; do
    rss=$(printf '%s\n' "$n" | /usr/bin/time -f %M "$program" 2>&1 > /dev/null | tail -1)
    echo "peak resident memory, N = $n: $rss KiB"
  done
fi
if command -v strace > /dev/null; then
  calls=$(printf '%s\n' "$most_divisors" | strace -c -f "$program" 2>&1 > /dev/null |
          awk '$NF == "total" { print $4 }')
  writes=$(printf '%s\n' "$most_divisors" | strace -c -f "$program" 2>&1 > /dev/null |
           awk '$NF == "write" { print $4 }')
  echo "system calls, N = $most_divisors: $calls in all, $writes of them write"
fi
