#!/usr/bin/env bash
# Makes the icon's PNG sizes and the Windows .ico from the one drawing,
# org.example.veldo.svg, with Debian's rsvg-convert (librsvg2-bin) and
# icotool (icoutils). The results are committed, so that a build needs
# neither tool; after a change to the drawing, run this and commit what it
# made.
#
#   bash packaging/icons/make_icons.sh           writes them beside the drawing
#   bash packaging/icons/make_icons.sh --check   fails if a committed one is
#                                                not what the drawing gives
set -euo pipefail
icons=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
svg=$icons/org.example.veldo.svg
ico=$icons/../windows/veldo.ico
# The hicolor theme's usual sizes; the .ico holds those that Explorer and
# the Start menu ask for, its 256 as PNG, as Windows Vista and later read it.
png_sizes=(16 22 24 32 48 64 128 256)
ico_sizes=(16 24 32 48 64)

check=0
[[ ${1-} == --check ]] && check=1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for size in "${png_sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" -o "$out/org.example.veldo.$size.png" "$svg"
done
ico_pngs=()
for size in "${ico_sizes[@]}"; do ico_pngs+=("$out/org.example.veldo.$size.png"); done
icotool -c -o "$out/veldo.ico" "${ico_pngs[@]}" -r "$out/org.example.veldo.256.png"

stale=0
for made in "$out"/*; do
  name=$(basename "$made")
  committed=$icons/$name
  [[ $name == veldo.ico ]] && committed=$ico
  if ((check)); then
    if ! cmp -s "$made" "$committed"; then
      echo "make_icons.sh: $committed is not what $svg gives; run bash packaging/icons/make_icons.sh" >&2
      stale=1
    fi
  else
    cp "$made" "$committed"
  fi
done
((stale == 0))
((check)) && echo "the icons are those of $(basename "$svg")"
exit 0
