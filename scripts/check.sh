#!/usr/bin/env bash
# Builds VELDO and runs every check; exits non-zero at the first failure.
#
#   1. Release build, the whole test suite.
#   2. The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
#      asserts on: the first finding aborts the process it is in.
#   3. clang-tidy over the sources, the tests and the fuzz targets (.clang-tidy).
#   4. Each fuzz target for FUZZ_SECONDS (default 60) from a copy of its seed
#      corpus in fuzz/corpus/<name>/; a crash, a leak or a timeout fails.
#   5. The Debian package from the Release build; lintian on it (no error,
#      no warning) and mandoc -T lint on both manual pages.
#   6. Two more builds of the same sources, copied into two other folders,
#      one with other file times and another umask: the program, the .deb
#      and, when a Windows cross build is possible, veldo.exe and the zip
#      must be byte for byte the same in both.
#   7. The Windows build, cross-built with MinGW-w64 (preset "windows"):
#      clang-tidy on its own sources, its unit tests under Wine, the pipe
#      tests of stage 1 run against veldo.exe under Wine, and the console
#      test in tmux.
#
# Needs: cmake, ninja, g++, GoogleTest, clang++, clang-tidy and libFuzzer
# (Debian: clang clang-tidy libclang-rt-14-dev), dpkg-dev and file (for
# cpack's dependency list), lintian and mandoc, MinGW-w64, Wine, tmux and
# pgrep (g++-mingw-w64-x86-64-posix wine64 wine tmux procps); .ci/run
# installs them.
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

# The sources: the files that git knows, as the work tree has them now; in a
# tree without git, every file outside the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list_sources() {
    git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' file; do [[ -e $file ]] && printf '%s\0' "$file"; done
  }
  last_change=$(git log -1 --format=%ct)
else
  list_sources() { find . \( -path './build*' -o -path ./.git \) -prune -o -type f -print0; }
  last_change=$(list_sources | xargs -0 stat -c %Y | sort -n | tail -n 1)
fi
# Packages take every time stamp from SOURCE_DATE_EPOCH, as Debian's builds
# do: by default the time of the last commit. CPack gives the members of a
# .deb the mode that the umask leaves; dpkg-buildpackage packs under 022.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$last_change}
package() { # build folder, generator
  rm -rf "$1/package"
  (umask 022 && cd "$1" && cpack -G "$2" -B package >package.log 2>&1) || { cat "$1/package.log"; return 1; }
}

begin "Debian package and manual pages"
package build DEB
deb=$(echo build/package/veldo_*.deb)
dpkg-deb --field "$deb" Package Version Architecture Section Depends
# Exactly these files; the lintian override only for a program that loads
# no shared library.
wanted=(./usr/bin/veldo ./usr/share/doc/veldo/README.md ./usr/share/doc/veldo/doc/title-screen.png ./usr/share/doc/veldo/changelog.gz
  ./usr/share/doc/veldo/copyright ./usr/share/man/it/man1/veldo.1.gz ./usr/share/man/man1/veldo.1.gz)
readelf --dynamic build/veldo | grep -q '(NEEDED)' || wanted+=(./usr/share/lintian/overrides/veldo)
listed=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | LC_ALL=C sort)
if [[ $listed != "$(printf '%s\n' "${wanted[@]}" | LC_ALL=C sort)" ]]; then
  printf '%s holds\n%s\ninstead of\n' "$deb" "$listed" >&2
  printf '%s\n' "${wanted[@]}" >&2
  false
fi
lintian --fail-on error,warning "$deb" 2>&1 | { grep -v '^running with root privileges' || true; }
mandoc -T lint -W all build/man/en/veldo.1 build/man/it/veldo.1
echo "$deb: lintian and mandoc have nothing to say"
end

copy_sources() { # destination, extra tar options
  mkdir -p "$1"
  list_sources | tar --null -T - -cf - | tar -x -C "$1" "${@:2}"
}
same_files() { # file in the first build, file in the second
  if ! cmp "$1" "$2"; then
    echo "not reproducible: $1 and $2 differ" >&2
    return 1
  fi
  printf '%s  %s\n' "$(sha256sum <"$1" | cut -d' ' -f1)" "$(basename "$1")"
}

begin "reproducible builds"
rm -rf build-reproducible
one=build-reproducible/one/veldo
two=build-reproducible/two/another/folder/veldo-sources
copy_sources "$one"
copy_sources "$two" --touch
release=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDO_BUILD_TESTS=OFF -DVELDO_BUILD_BENCH=OFF)
for sources in "$one" "$two"; do
  (
    [[ $sources == "$two" ]] && umask 002
    cmake -S "$sources" -B "$sources/build" "${release[@]}" >/dev/null
    cmake --build "$sources/build" >/dev/null
  )
  package "$sources/build" DEB
done
same_files "$one/build/veldo" "$two/build/veldo"
same_files "$(echo "$one"/build/package/veldo_*.deb)" "$(echo "$two"/build/package/veldo_*.deb)"
# The Windows zip comes from the cross build of the `windows` preset; until
# its toolchain file is here, the zip is left out, and that is said.
toolchain=cmake/mingw-w64-x86_64.cmake
if [[ -f $toolchain ]] && cmake --list-presets 2>/dev/null | grep -q '"windows"'; then
  for sources in "$one" "$two"; do
    (cd "$sources" && cmake --preset windows -DVELDO_BUILD_TESTS=OFF >/dev/null &&
      cmake --build build-windows >/dev/null)
    package "$sources/build-windows" ZIP
  done
  same_files "$one/build-windows/veldo.exe" "$two/build-windows/veldo.exe"
  zip=$(echo "$one"/build-windows/package/veldo-*-win64.zip)
  same_files "$zip" "$(echo "$two"/build-windows/package/veldo-*-win64.zip)"
  folder=$(basename "$zip" .zip)
  listed=$(unzip -Z1 "$zip" | LC_ALL=C sort)
  wanted=$(printf '%s\n' "$folder/LICENSE.txt" "$folder/README.txt" "$folder/veldo.exe")
  if [[ $listed != "$wanted" ]]; then
    printf '%s holds\n%s\ninstead of\n%s\n' "$zip" "$listed" "$wanted" >&2
    false
  fi
else
  echo "no Windows cross build here ($toolchain and the windows preset): veldo.exe and the zip not checked"
fi
end

begin "windows build and tests"
cmake --preset windows -DVELDO_WERROR=ON
cmake --build --preset windows
# clang-tidy over the Windows console and the Windows test launcher, parsed
# for the MinGW-w64 target with the cross compiler's C++ library.
mingw_cxx=/usr/lib/gcc/x86_64-w64-mingw32/$(x86_64-w64-mingw32-g++-posix -dumpversion)/include/c++
# One clang-tidy per file, all at once: each parses the whole of windows.h.
windows_sources=(console/windows/*.cpp tests/support/process/start_without_handles.cpp)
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
# A server that an interrupted run left behind would refuse a second one.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
"$wineserver" -p >build-windows/wineserver.log 2>&1
trap 'rm -rf "$work"; "$wineserver" -k 2>/dev/null || true' EXIT
/usr/lib/wine/wine64 wineboot -i >build-windows/wineboot.log 2>&1
ctest --preset windows --timeout 600 --parallel "$jobs"
# The same pipe tests as in stage 1, against veldo.exe: the expected bytes
# with a CR before every LF, the same exit statuses. Wine now and then gives
# one run of many in parallel no output at all (seen about once in ten
# passes of this set, never twice for the same test): a failed test is run
# again, up to twice, so that a fault of the program, which fails every
# time, still fails the stage.
VELDO_PROGRAM=$root/build-windows/veldo.exe \
  ctest --preset release --timeout 600 --parallel "$jobs" --repeat until-pass:3 \
  -R '^(ProgramThroughPipes|HostileInput|HostileStreams|TitleScreen)[./]'
bash tests/program/windows_console_test.sh build-windows/veldo.exe
"$wineserver" -k || true
"$wineserver" -w
end

printf '\n==== all checks passed\n'
printf '%s\n' "${timings[@]}"
