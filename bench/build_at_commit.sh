#!/usr/bin/env bash
# Builds the program of one commit of this repository's history, for the
# whole-program timer to run beside the current build: the commit's tree,
# taken with git archive into a scratch folder outside the repository, and
# its `veldo` target built in Release as the README's command builds it.
# Prints the path of the program on its last line; a folder already built
# from the same commit is reused.
#
#   bench/build_at_commit.sh COMMIT [scratch-root]   (default root /tmp)
set -euo pipefail
commit=${1:?usage: bench/build_at_commit.sh COMMIT [scratch-root]}
root=${2:-${TMPDIR:-/tmp}}
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
full=$(git -C "$repo" rev-parse --verify "$commit^{commit}")
scratch="$root/veldo-at-${full:0:12}"
program="$scratch/build/veldo"

if [[ -x $program && $(cat "$scratch/commit" 2>/dev/null) == "$full" ]]; then
  echo "$program"
  exit 0
fi
case $scratch in
  "$repo"/*) echo "build_at_commit.sh: $scratch lies inside the repository" >&2; exit 2 ;;
esac
rm -rf "$scratch"
mkdir -p "$scratch/source"
git -C "$repo" archive "$full" | tar -x -C "$scratch/source"
# The program alone: its tests and benchmarks are not what is compared.
cmake -S "$scratch/source" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELDO_BUILD_TESTS=OFF >"$scratch/configure.log" 2>&1 ||
  { echo "build_at_commit.sh: configuring $full failed, see $scratch/configure.log" >&2; exit 2; }
cmake --build "$scratch/build" --target veldo -j "${VELDO_BUILD_JOBS:-4}" >"$scratch/build.log" 2>&1 ||
  { echo "build_at_commit.sh: building $full failed, see $scratch/build.log" >&2; exit 2; }
echo "$full" >"$scratch/commit"
echo "$program"
