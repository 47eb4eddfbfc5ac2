#!/usr/bin/env bash
# The whole program as a user meets it: the tables of bench/spawn_timer.cpp
# (each run a process started without a shell, the commands interleaved
# round by round, medians), then the system calls of the longest report.
# The second table runs each kind of N beside N = 12 and beside the program
# built from another commit (bench/build_at_commit.sh), all in one run.
#
# Usage: bench/whole_program.sh [build-dir] [rounds] [--against COMMIT | --against none]
#                               [--against-program PATH]
#   --against COMMIT     the commit whose program runs beside this build (default 400c735;
#                        built once into a scratch folder under $TMPDIR or /tmp)
#   --against none       no other build
#   --against-program P  an other build already at hand, in place of building one
set -euo pipefail
positional=()
against=400c735
against_program=
while (($# > 0)); do
  case $1 in
    --against) against=${2:?--against needs a commit or none}; shift 2 ;;
    --against-program) against_program=${2:?--against-program needs a path}; shift 2 ;;
    *) positional+=("$1"); shift ;;
  esac
done
build=${positional[0]:-build}
rounds=${positional[1]:-200}
program="$build/veldo"
timer="$build/bench/veldo_spawn_timer"
for file in "$program" "$timer"; do
  [[ -x $file ]] || { echo "no $file: build it first" >&2; exit 1; }
done

other=()
if [[ -n $against_program ]]; then
  other=(--against "$against_program" --against-name "$against_program")
elif [[ $against != none ]]; then
  echo "building the program of $against (bench/build_at_commit.sh)" >&2
  path=$("$(dirname "$0")/build_at_commit.sh" "$against" | tail -n 1)
  other=(--against "$path" --against-name "$against")
fi

# Both programs run from copies in one scratch folder, written, synced
# and dropped from the page cache alike, so that the first run reads each
# back from the disk as it would a program installed earlier. How a file
# came to be in the page cache moves the cost of starting it: the same
# binary written by the linker and written by cp took 0.476 and 0.427 ms
# at N = 12 in one run, a gap larger than any this table looks for.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$program" "$scratch/veldo"
if ((${#other[@]})); then
  cp "${other[1]}" "$scratch/other-veldo"
  other[1]="$scratch/other-veldo"
fi
sync "$scratch"/*
for copy in "$scratch"/*; do dd if="$copy" iflag=nocache count=0 status=none; done

"$timer" --rounds "$rounds" --program "$scratch/veldo" --empty "$build/bench/veldo_empty_program" \
  "${other[@]}"

most_divisors=8976124847866176000
input="$scratch/input"
printf '%s\n' "$most_divisors" > "$input"
if command -v strace > /dev/null; then
  summary=$(strace -c -f "$program" < "$input" 2>&1 > /dev/null)
  calls=$(awk '$NF == "total" { print $4 }' <<< "$summary")
  writes=$(awk '$NF == "write" { print $4 }' <<< "$summary")
  echo
  echo "system calls, N = $most_divisors: $calls in all, $writes of them write"
fi
