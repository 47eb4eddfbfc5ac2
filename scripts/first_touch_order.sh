#!/usr/bin/env bash
# Writes app/first_touch_order.txt, the order in which the linker lays out
# the program's functions and data (CMakeLists.txt, VELDO_FIRST_TOUCH_ORDER):
# every symbol that a set of typical runs reads or runs, in the order the
# runs first touch them, the runs one after another.
#
# Why: a run is one short process, and the kernel maps its file's pages on
# first touch, 64 KiB about each fault, at about 2 us a fault. Laid out as
# the archives come, a run of N = 12 ran code in eleven of those windows,
# nine of them the C library's start-up and exit; laid out in this order,
# in five (doc/performance.md).
#
# How: each run goes under valgrind's lackey, which prints every address
# the program reads, writes or executes; each address is named by the
# symbol at or below it (nm). The C library chooses its string functions
# by the processor (ifuncs) and valgrind's processor is not the machine's,
# so every variant of the string functions that a run calls follows the
# traced symbols, close together whichever of them a processor gets.
#
#   scripts/first_touch_order.sh [build-dir]   (default build; needs valgrind
#   and script, and a static build that found lld, whose own sources are
#   then compiled with -ffunction-sections -fdata-sections)
set -euo pipefail
build=${1:-build}
repo=$(cd "$(dirname "$0")/.." && pwd)
program="$build/veldo"
[[ -x $program ]] || { echo "no $program: build it first" >&2; exit 1; }
command -v valgrind > /dev/null || { echo "first_touch_order.sh needs valgrind" >&2; exit 1; }
traces=$(mktemp -d)
trap 'rm -rf "$traces"' EXIT

trace() {
  local name=$1 input=$2
  printf '%b' "$input" |
    valgrind --tool=lackey --trace-mem=yes --log-file="$traces/$name" "$program" > /dev/null 2>&1 || true
}
# The cheapest run first: what every run shares is laid out first.
trace 1-12 '12\n\n'
trace 2-semiprime '4653943197916960699\n\n'
trace 3-prime '8999999999999999983\n\n'
trace 4-cube '8999963356141171441\n\n'
trace 5-four-primes '8980133741307260761\n\n'
trace 6-36-bits '68451570653\n\n'
trace 7-52-bits '4503262875116009\n\n'
trace 8-divisors '735134400\n\n\n\n\n\n\n\n\n\n\n\n'
trace 9-refused 'dodici\n\n'
# At a terminal: the raw mode, the keys and the restored settings.
(sleep 2; printf '12\r'; sleep 2; printf 'x'; sleep 1) |
  script -qec "valgrind --tool=lackey --trace-mem=yes --log-file=$traces/10-terminal $program" \
    /dev/null > /dev/null 2>&1 || true

nm -n --defined-only "$program" | awk 'NF == 3' > "$traces/symbols"
# lackey's lines are " L 0040c6f0,8", "I  0040c6f0,3": the address is
# padded to nm's 16 digits, so that hexadecimal compares as text.
for file in $(ls "$traces" | grep -v symbols | sort -n); do
  awk '$1 ~ /^[ILSM]$/ { split($2, a, ","); print substr("0000000000000000", length(a[1]) + 1) a[1] }' \
    "$traces/$file"
done | awk -v symbols="$traces/symbols" '
  BEGIN {
    while ((getline line < symbols) > 0) {
      split(line, f, " ")
      # The stack and the heap lie above the end of the program.
      if (f[3] == "_end") end = "x" f[1]
      # Names that the linker defines mark places, not sections to move.
      if (f[3] ~ /^(__(preinit|init|fini)_array_(start|end)|__rela_iplt_(start|end)|__(start|stop)_.*|_?(end|etext|edata)|__bss_start|__ehdr_start|__executable_start|_GLOBAL_OFFSET_TABLE_|_DYNAMIC|_TLS_MODULE_BASE_)$/) continue
      # The first name at an address stands for the others (aliases).
      # An "x" before each address keeps every comparison one of text:
      # awk compares two all-digit strings as numbers.
      if (count > 0 && address[count] == "x" f[1]) continue
      address[++count] = "x" f[1]; name[count] = f[3]
    }
  }
  {
    key = "x" $1
    if (key >= end) next
    low = 1; high = count; found = 0
    while (low <= high) {
      mid = int((low + high) / 2)
      if (address[mid] <= key) { found = mid; low = mid + 1 } else high = mid - 1
    }
    if (found && !(name[found] in seen)) { seen[name[found]] = 1; print name[found] }
  }' > "$traces/order"

# The variants of each string function called, named __<function>_<variant>.
awk '$2 == "i" || $2 == "I" { print $3 }' "$traces/symbols" | sort -u > "$traces/ifuncs"
grep -Fxf "$traces/ifuncs" "$traces/order" | sed 's/^__//; s/^index$/strchr/; s/^rindex$/strrchr/' |
  sort -u > "$traces/families"
awk '{ print $3 }' "$traces/symbols" | grep -E "^__($(paste -sd '|' "$traces/families"))_[a-z0-9_]+$" |
  grep -vxFf "$traces/order" > "$traces/variants" || true

# The tables of 4 KiB or more are left off: most runs read a line or two
# of each, and listed they would come before the strings, which lld
# merges into one section that no list can place, where the start-up and
# every run read them; unlisted, they follow the strings.
nm -S --defined-only "$program" |
  awk 'NF == 4 && $3 !~ /^[tTwWiI]$/ && length($2) == 16 && $2 >= "0000000000001000" { print $4 }' |
  sort -u > "$traces/tables"
{
  echo "# Written by scripts/first_touch_order.sh from $(git -C "$repo" rev-parse --short HEAD)"
  echo "# with $(gcc --version | head -n 1) and $(ldd --version | head -n 1)."
  grep -vxFf "$traces/tables" "$traces/order"
  cat "$traces/variants"
} > "$repo/app/first_touch_order.txt"
echo "app/first_touch_order.txt: $(wc -l < "$traces/order") symbols traced," \
  "$(wc -l < "$traces/variants") string-function variants"
