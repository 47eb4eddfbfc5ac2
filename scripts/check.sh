#!/usr/bin/env bash
# Builds VELDO and runs its checks; exits non-zero when any of them fails.
#
#   bash scripts/check.sh [STAGE...]
#
# Without a stage, every stage, side by side in six groups (see below);
# with stages named, those, one after another in the order given. Each stage
# configures and builds what it needs, so that any of them runs alone in a
# fresh clone.
#
#   release       the Release build (preset release, the benchmarks too where
#                 libbenchmark is found), the whole test suite.
#   sanitize      the same suite built with AddressSanitizer and
#                 UndefinedBehaviorSanitizer, asserts on: the first finding
#                 aborts the process it is in.
#   tidy          clang-tidy over the sources, the tests and the fuzz targets
#                 (.clang-tidy); clang-format over the tracked C++ files, once
#                 there is a .clang-format.
#   fuzz          every fuzz target at once, one core each, for FUZZ_SECONDS
#                 (default 60) from a copy of its seed corpus in
#                 fuzz/corpus/<name>/; a crash, a leak or a timeout fails.
#   package       the .deb from a build of the `veldo` target alone, lintian on
#                 it (no error, no warning), mandoc -T lint on both manual
#                 pages, its desktop entry and AppStream metadata validated,
#                 its icons, README links and version checked; the Windows
#                 zip, its files and their CR LF line ends; the .msi.
#   reproducible  three more builds of the same sources in other folders, one
#                 with other file times, under umask 022, 002 and 077: the
#                 program, the .deb, veldo.exe, the zip and the .msi must be
#                 byte for byte the same in all three.
#   windows       the Windows build, cross-built with MinGW-w64 (preset
#                 windows): clang-tidy on its own sources, its unit tests
#                 under Wine, the pipe tests of the release stage run against
#                 veldo.exe under Wine, the console test in tmux, veldo.exe's
#                 resources, and the .msi installed, upgraded and removed
#                 under Wine.
#
# The Debian packages that each stage needs are listed in
# scripts/packages.txt, which .ci/run installs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)

all_stages=(release sanitize tidy fuzz package reproducible windows)
stages=("$@")
((${#stages[@]})) || stages=("${all_stages[@]}")
for stage in "${stages[@]}"; do
  if [[ " ${all_stages[*]} " != *" $stage "* ]]; then
    printf 'check.sh: no stage "%s"; the stages are: %s\n' "$stage" "${all_stages[*]}" >&2
    exit 2
  fi
done

fuzz_seconds=${FUZZ_SECONDS:-60}
jobs=$(nproc)
# Address-space randomisation off for Wine: Debian's wine64 has no
# preloader, and about one start in 8,500 fails to map its shared user
# data otherwise.
no_aslr=(setarch "$(uname -m)" -R)

# The tests start the sanitized program too; it inherits these, so a finding
# in the child aborts it, which its test sees as a signal and a report on
# standard error. The fuzz targets run with the same.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=abort_on_error=1:halt_on_error=1:print_stacktrace=1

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
# do: by default the time of the last commit.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$last_change}

work=$(mktemp -d)
stage=""
background=()
wineserver=""
finish() {
  local status=$?
  for pid in "${background[@]}"; do kill "$pid" 2>/dev/null || true; done
  [[ -z $wineserver ]] || "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
  ((status == 0)) || printf '\n==== FAILED: %s\n' "${stage:-setup}" >&2
}
trap finish EXIT

# Every package that the chosen stages need, before any of them starts: a
# missing one would otherwise show only as a failure minutes in.
if command -v dpkg-query >/dev/null; then
  missing=()
  while read -r package needed_by; do
    needed_by=" ${needed_by%%#*} "
    wanted=0
    for stage in "${stages[@]}"; do
      [[ $needed_by == *" all "* || $needed_by == *" $stage "* ]] && wanted=1
    done
    ((wanted)) || continue
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
      missing+=("$package")
  done < <(grep -E '^[a-z0-9]' scripts/packages.txt)
  stage=""
  if ((${#missing[@]})); then
    printf 'check.sh: not installed: %s\n  sudo apt-get install %s\n' "${missing[*]}" "${missing[*]}" >&2
    exit 1
  fi
fi

# The configurations are CMakePresets.json's; the checks add warnings as
# errors, which a user's build leaves off. Benchmarks are opt-in for users.
configure_release() { cmake --preset release -DVELDO_WERROR=ON -DVELDO_BUILD_BENCH=ON "$@"; }
configure_windows() { cmake --preset windows -DVELDO_WERROR=ON "$@"; }

package() { # build folder, generator: the package lands in the build folder
  # A package of another version left there would be taken for this one.
  rm -f "$1"/veldo_*.deb "$1"/veldo-*.zip
  (cd "$1" && cpack -G "$2" >package.log 2>&1) || { cat "$1/package.log"; return 1; }
}

# The zip holds the program and two plain texts with Windows line ends.
check_zip() { # zip
  local folder listed wanted text
  folder=$(basename "$1" .zip)
  listed=$(unzip -Z1 "$1" | LC_ALL=C sort)
  wanted=$(printf '%s\n' "$folder/LICENSE.txt" "$folder/README.txt" "$folder/veldo.exe")
  if [[ $listed != "$wanted" ]]; then
    printf '%s holds\n%s\ninstead of\n%s\n' "$1" "$listed" "$wanted" >&2
    return 1
  fi
  for text in LICENSE.txt README.txt; do
    unzip -p "$1" "$folder/$text" >"$work/$text"
    if [[ ! -s $work/$text ]] || LC_ALL=C grep -qv $'\r$' "$work/$text"; then
      printf '%s: %s is empty or has a line that does not end in CR LF\n' "$1" "$text" >&2
      return 1
    fi
  done
  echo "$1: ${listed//$'\n'/ }; the texts end their lines with CR LF"
}

# What the desktop sees of the .deb: the entry and the metadata as their
# validators want them, the icons as the drawing gives them, a README whose
# links lead to installed files, and a version that is the package's.
check_desktop() { # .deb
  local tree=$work/desktop-tree link target version said
  rm -rf "$tree"
  mkdir -p "$tree"
  dpkg-deb -x "$1" "$tree"
  desktop-file-validate "$tree/usr/share/applications/org.example.veldo.desktop"
  # Not even a pedantic hint: a line of appstreamcli's other than its
  # verdict is an issue. The tree as a whole as well, whose launchable must
  # name the entry that is there.
  local check
  for check in "validate $tree/usr/share/metainfo/org.example.veldo.metainfo.xml" "validate-tree $tree"; do
    # shellcheck disable=SC2086 # the command and its file, split on purpose
    if ! appstreamcli $check --pedantic --strict --no-net >"$work/appstream.log" 2>&1 ||
      grep -v -q -e 'Validation was successful' -e '^$' "$work/appstream.log"; then
      cat "$work/appstream.log" >&2
      return 1
    fi
  done
  bash packaging/icons/make_icons.sh --check
  while IFS= read -r link; do
    target=${link#*](}
    target=${target%)}
    [[ $target == *:* ]] && continue
    if [[ ! -e $tree/usr/share/doc/veldo/$target ]]; then
      echo "$1: README.md links to $target, which the package does not install" >&2
      return 1
    fi
  done < <(grep -o '\[[^]]*\]([^)]*)' "$tree/usr/share/doc/veldo/README.md")
  version=$(dpkg-deb --field "$1" Version)
  said=$("$tree/usr/bin/veldo" --version | head -n 1)
  if [[ $said != "VELDO $version" ]]; then
    echo "$1: veldo --version says \"$said\", the package is version $version" >&2
    return 1
  fi
  echo "$1: desktop-file-validate and appstreamcli have nothing to say; the README's links lead to installed files; $said"
}

# The installer holds the zip's three files where they go, and the rows
# that make the rest of it: the machine-wide install in Program Files, the
# entry of Apps & features, the Start-menu shortcut, and the upgrade that
# removes any older version.
check_msi() { # .msi, the zip of the same build
  local tables=$work/msi-tables files=$work/msi-files zipped=$work/zip-files text version row
  rm -rf "$tables" "$files" "$zipped"
  mkdir -p "$tables" "$files" "$zipped"
  # msidump writes a table's binary fields into the current folder.
  (cd "$tables" && msidump -t -d . "$root/$1" >/dev/null)
  msiextract -C "$files" "$1" >/dev/null
  unzip -q -d "$zipped" "$2"
  for text in veldo.exe README.txt LICENSE.txt; do
    cmp "$files/VELDO/$text" "$zipped/$(basename "$2" .zip)/$text"
  done
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$(dirname "$1")/CMakeCache.txt")
  # Three numbers, which are all that Windows Installer compares.
  while [[ $version =~ ^[0-9]+(\.[0-9]+)?$ ]]; do version+=.0; done
  # Each row: the table, then the first fields of a row it must hold.
  local wanted=(
    'Property ALLUSERS 1'
    'Property ARPPRODUCTICON veldo.ico'
    'Property Manufacturer The VELDO developers'
    "Property ProductVersion $version"
    'Directory INSTALLFOLDER ProgramFiles64Folder VELDO'
    'Shortcut VeldoShortcut ProgramMenuFolder VELDO StartMenuEntry [INSTALLFOLDER]veldo.exe'
    "Upgrade {6D1C0F4E-8F0B-4F6B-9C39-4C2A6E0D7A15}  $version  1  WIX_UPGRADE_DETECTED"
    'InstallExecuteSequence RemoveExistingProducts'
  )
  for row in "${wanted[@]}"; do
    # The fields are tab-separated in the tables, one space apart here;
    # the product's name, "The VELDO developers", keeps its spaces.
    local table=${row%% *} fields=${row#* }
    fields=${fields// /$'\t'}
    fields=${fields//The$'\t'VELDO$'\t'developers/The VELDO developers}
    if ! awk -v start="$fields" 'index($0, start) == 1 { found = 1 } END { exit !found }' \
      "$tables/$table.idt"; then
      printf '%s: no row of %s that starts with "%s"\n' "$1" "$table" "${row#* }" >&2
      return 1
    fi
  done
  echo "$1: the zip's files in Program Files\\VELDO, the shortcut, the major upgrade; package code $(msiinfo suminfo "$1" | sed -n 's/^Revision number (UUID): //p')"
}

tidy() { # run-clang-tidy's arguments; only findings are shown
  if ! run-clang-tidy -quiet -j "$jobs" "$@" >"$work/tidy.log" 2>&1; then
    grep -v -E $'^(\e\\[[0-9;]*m)*(clang-tidy-[0-9]+ |[0-9]+ warnings? generated|Suppressed [0-9]+ warnings|Use -header-filter)' \
      "$work/tidy.log"
    return 1
  fi
}

stage_release() {
  configure_release
  cmake --build --preset release
  ctest --preset release --timeout 600 --parallel "$jobs"
}

stage_sanitize() {
  cmake --preset sanitize -DVELDO_WERROR=ON
  cmake --build --preset sanitize
  ctest --preset sanitize --timeout 1200 --parallel "$jobs"
}

stage_tidy() {
  # One compile database, made by Clang, with every source, the tests and
  # the fuzz targets, asserts on; nothing is built.
  cmake --preset tidy -DVELDO_WERROR=ON >/dev/null
  tidy -p build-tidy "$root/(app|console|numbers|factoring|decomposition|tests|fuzz)/"
  echo "clang-tidy: no findings"
  if [[ -f .clang-format ]]; then
    local sources=()
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
      mapfile -d '' sources < <(git ls-files -z -- '*.cpp' '*.hpp' '*.h' '*.cc')
    else
      mapfile -d '' sources < <(list_sources | grep -zE '\.(cpp|hpp|h|cc)$')
    fi
    printf '%s\0' "${sources[@]}" | xargs -0 -n 16 -P "$jobs" clang-format --dry-run --Werror
    echo "clang-format: ${#sources[@]} files as .clang-format has them"
  else
    echo "clang-format: skipped, no .clang-format at the root"
  fi
}

stage_fuzz() {
  cmake --preset fuzz -DVELDO_WERROR=ON
  cmake --build --preset fuzz
  local corpus name run target i failed=0 names=() runs=() pids=()
  # All targets at once: libFuzzer runs one process, on one core, each.
  for corpus in fuzz/corpus/*/; do
    name=$(basename "$corpus")
    target=build-fuzz/fuzz/${name}_fuzz
    run="$work/fuzz-$name"
    # The run grows its corpus; the committed seeds stay as they are.
    mkdir -p "$run/corpus"
    cp -R "$corpus." "$run/corpus/"
    "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$run/" -print_final_stats=1 "$run/corpus" >"$run/log" 2>&1 &
    pids+=($!)
    background+=($!)
    names+=("$name")
    runs+=("$run")
  done
  for i in "${!names[@]}"; do
    name=${names[$i]}
    run=${runs[$i]}
    if wait "${pids[$i]}"; then
      printf '%-14s %s\n' "$name" "$(grep -E '^Done [0-9]+ runs' "$run/log")"
      continue
    fi
    # libFuzzer logs every input that adds coverage: the log is shown whole
    # only when the run fails.
    cat "$run/log"
    for artifact in "$run"/crash-* "$run"/leak-* "$run"/timeout-* "$run"/oom-*; do
      [[ -e $artifact ]] || continue
      printf '\n%s failed on %s:\n' "$name" "$(basename "$artifact")"
      od -A x -t x1z "$artifact" | head -n 20
    done
    failed=1
  done
  background=()
  ((failed == 0))
}

stage_package() {
  # As the README has it: the program's target alone, then cpack. In
  # folders of its own, so that it can run beside the release and windows
  # stages, which build in build/ and build-windows/.
  local linux=build-package windows=build-package-windows
  configure_release -B "$linux" >/dev/null
  cmake --build "$linux" --target veldo
  package "$linux" DEB
  local deb wanted listed zip
  deb=$(echo "$linux"/veldo_*.deb)
  dpkg-deb --field "$deb" Package Version Architecture Section Depends
  # Exactly these files; the lintian override only for a program that loads
  # no shared library.
  wanted=(./usr/bin/veldo ./usr/share/doc/veldo/README.md ./usr/share/doc/veldo/doc/title-screen.png
    ./usr/share/doc/veldo/doc/desktop-launch.png
    ./usr/share/doc/veldo/changelog.gz ./usr/share/doc/veldo/copyright
    ./usr/share/man/it/man1/veldo.1.gz ./usr/share/man/man1/veldo.1.gz
    ./usr/share/applications/org.example.veldo.desktop
    ./usr/share/metainfo/org.example.veldo.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/org.example.veldo.svg)
  local size
  for size in 16 22 24 32 48 64 128 256; do
    wanted+=("./usr/share/icons/hicolor/${size}x$size/apps/org.example.veldo.png")
  done
  readelf --dynamic "$linux/veldo" | grep -q '(NEEDED)' || wanted+=(./usr/share/lintian/overrides/veldo)
  listed=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | LC_ALL=C sort)
  if [[ $listed != "$(printf '%s\n' "${wanted[@]}" | LC_ALL=C sort)" ]]; then
    printf '%s holds\n%s\ninstead of\n' "$deb" "$listed" >&2
    printf '%s\n' "${wanted[@]}" >&2
    return 1
  fi
  lintian --fail-on error,warning "$deb" 2>&1 | { grep -v '^running with root privileges' || true; }
  mandoc -T lint -W all "$linux/man/en/veldo.1" "$linux/man/it/veldo.1"
  echo "$deb: lintian and mandoc have nothing to say"
  check_desktop "$deb"

  configure_windows -B "$windows" >/dev/null
  cmake --build "$windows" --target veldo
  package "$windows" ZIP
  zip=$(echo "$windows"/veldo-*-win64.zip)
  check_zip "$zip"
  rm -f "$windows"/veldo-*-win64.msi
  cmake --build "$windows" --target veldo_msi
  check_msi "$windows"/veldo-*-win64.msi "$zip"
}

copy_sources() { # destination, extra tar options
  mkdir -p "$1"
  list_sources | tar --null -T - -cf - | tar -x -C "$1" "${@:2}"
}
same_files() { # file, the same file from another build...
  local other
  for other in "${@:2}"; do
    if ! cmp "$1" "$other"; then
      echo "not reproducible: $1 and $other differ" >&2
      return 1
    fi
  done
  printf '%s  %s\n' "$(sha256sum <"$1" | cut -d' ' -f1)" "$(basename "$1")"
}

stage_reproducible() {
  rm -rf build-reproducible
  local copies=(build-reproducible/one/veldo build-reproducible/two/another/folder/veldo-sources
    build-reproducible/three/veldo)
  local umasks=(022 002 077) i pids=()
  copy_sources "${copies[0]}"
  copy_sources "${copies[1]}" --touch
  copy_sources "${copies[2]}"
  # The three builds side by side, each with its umask from the sources to
  # the packages.
  for i in 0 1 2; do
    (
      cd "${copies[$i]}"
      umask "${umasks[$i]}"
      cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDO_BUILD_TESTS=OFF -DVELDO_BUILD_BENCH=OFF
      cmake --build build
      package build DEB
      cmake --preset windows -DVELDO_BUILD_TESTS=OFF
      cmake --build build-windows
      package build-windows ZIP
      cmake --build build-windows --target veldo_msi
    ) >"$work/reproducible-$i.log" 2>&1 &
    pids+=($!)
    background+=($!)
  done
  for i in 0 1 2; do
    if ! wait "${pids[$i]}"; then
      cat "$work/reproducible-$i.log"
      return 1
    fi
  done
  background=()
  local file
  for file in "${copies[0]}"/{build/veldo,build/veldo_*.deb,build-windows/veldo.exe,build-windows/veldo-*-win64.zip,build-windows/veldo-*-win64.msi}; do
    file=${file#"${copies[0]}/"}
    same_files "${copies[0]}/$file" "${copies[1]}/$file" "${copies[2]}/$file"
  done
  echo "the same bytes from all three builds (umask ${umasks[*]})"
}

stage_windows() {
  configure_windows
  cmake --build --preset windows
  # clang-tidy over the Windows console and the Windows test launchers,
  # parsed for the MinGW-w64 target with the cross compiler's C++ library:
  # one clang-tidy per file, each parsing the whole of windows.h, all of
  # them beside the rest of the stage, waited for at its end.
  local mingw_cxx source i failed=0 tidy_runs=()
  mingw_cxx=/usr/lib/gcc/x86_64-w64-mingw32/$(x86_64-w64-mingw32-g++-posix -dumpversion)/include/c++
  local windows_sources=(console/windows/*.cpp tests/support/process/start_without_handles.cpp
    tests/support/process/start_with_keys_down.cpp)
  for source in "${windows_sources[@]}"; do
    clang-tidy -quiet "$source" -- --target=x86_64-w64-mingw32 -std=c++20 -I. \
      -isystem "$mingw_cxx" -isystem "$mingw_cxx/x86_64-w64-mingw32" -isystem "$mingw_cxx/backward" \
      >"$work/tidy-$(basename "$source").log" 2>&1 &
    tidy_runs+=($!)
    background+=($!)
  done
  # The pipe tests of the release build drive veldo.exe.
  configure_release >/dev/null
  cmake --build --preset release --target program_tests

  # Wine's loader is the preset's emulator; the tests take it, the prefix
  # and the debug channels from here. Only Wine's errors are shown, so that
  # a failed start says why.
  local loader
  loader=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' build-windows/CMakeCache.txt)
  export WINE_LOADER=$loader WINEPREFIX=$root/build-windows/wine-prefix WINEDEBUG=err
  # A private prefix in the build folder. Its server and services are
  # started once, before any test, with their output in a file: started by
  # the first test instead, they would hold that test's standard error open
  # for seconds and make GoogleTest's discovery time out.
  wineserver=$(dirname "$loader")/wineserver
  mkdir -p "$WINEPREFIX"
  # A server that an interrupted run left behind would refuse a second one.
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w
  "$wineserver" -p >build-windows/wineserver.log 2>&1
  "${no_aslr[@]}" "$loader" wineboot -i >build-windows/wineboot.log 2>&1
  # Four parts side by side under the one server, each with a log of its
  # own that is shown in full, in this order, once all have ended: the unit
  # tests; the same pipe tests as in the release stage, against veldo.exe
  # (the expected bytes with a CR before every LF, the same exit statuses);
  # the console test at a tmux pane; the resources and the installer, which
  # installs into the prefix's Program Files, apart from the program the
  # others run.
  windows_unit_tests() { "${no_aslr[@]}" ctest --preset windows --timeout 600 --parallel "$jobs"; }
  windows_pipe_tests() {
    VELDO_PROGRAM=$root/build-windows/veldo.exe "${no_aslr[@]}" \
      ctest --preset release --timeout 600 --parallel "$jobs" --no-tests=error \
      -R '^(ProgramThroughPipes|HostileInput|HostileStreams|TitleScreen|CommandLine)[./]'
  }
  windows_console() { "${no_aslr[@]}" bash tests/program/windows_console_test.sh build-windows/veldo.exe; }
  windows_installer() {
    check_resources build-windows/veldo.exe
    cmake --build build-windows --target veldo_msi
    check_installer_under_wine build-windows/veldo-*-win64.msi
  }
  local part parts=(windows_unit_tests windows_pipe_tests windows_console windows_installer) runs=()
  for part in "${parts[@]}"; do
    (set -e; "$part") >"$work/$part.log" 2>&1 &
    runs+=($!)
    background+=($!)
  done
  for i in "${!parts[@]}"; do
    wait "${runs[$i]}" || { failed=1; printf 'FAILED: %s\n' "${parts[$i]}" >>"$work/${parts[$i]}.log"; }
  done
  for part in "${parts[@]}"; do cat "$work/$part.log"; done
  for i in "${!tidy_runs[@]}"; do
    if ! wait "${tidy_runs[$i]}"; then
      cat "$work/tidy-$(basename "${windows_sources[$i]}").log"
      failed=1
    fi
  done
  background=()
  "$wineserver" -k || true
  "$wineserver" -w
  wineserver=""
  ((failed == 0))
}

# veldo.exe as Explorer sees it: a version resource with the project's
# version, the manifest, the icon, and a header that asks for Vista.
check_resources() { # .exe
  local listed kind strings version manifest
  listed=$(wrestool -l "$1")
  for kind in 'type=group_icon' 'type=version' '--type=24 '; do
    if [[ $listed != *"$kind"* ]]; then
      printf '%s has no %s resource; wrestool -l lists\n%s\n' "$1" "$kind" "$listed" >&2
      return 1
    fi
  done
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$(dirname "$1")/CMakeCache.txt")
  # The version's strings are UTF-16: one field a line once decoded.
  strings=$(wrestool -x --raw --type=16 "$1" | iconv -f UTF-16LE -t UTF-8 |
    tr -c '[:print:]' '\n' | grep -v '^$' | tr '\n' '|')
  for kind in "FileVersion|$version" "ProductVersion|$version" 'ProductName|VELDO' \
    'OriginalFilename|veldo.exe' 'CompanyName|The VELDO developers'; do
    if [[ $strings != *"|$kind|"* ]]; then
      echo "$1: the version resource has no ${kind/|/ } (it holds: $strings)" >&2
      return 1
    fi
  done
  manifest=$(wrestool -x --raw --type=24 "$1")
  if [[ $manifest != *'level="asInvoker"'* ]] ||
    (($(grep -c '<supportedOS Id=' <<<"$manifest") != 5)); then
    echo "$1: the manifest asks for no asInvoker or names other than five systems" >&2
    return 1
  fi
  # grep -q would leave objdump writing to a closed pipe, which pipefail
  # takes for a failure.
  if ! x86_64-w64-mingw32-objdump -p "$1" | grep -P '^MajorSubsystemVersion\t6$' >/dev/null; then
    echo "$1: the header's subsystem version is not 6 (Vista)" >&2
    return 1
  fi
  echo "$1: a version resource ($version), the manifest, the icon; subsystem version 6.0"
}

# The installer under Wine, as a user runs it: a quiet install, the program
# and its shortcut in place, the report of 12 through a pipe; a newer
# version over it, which replaces it; and an uninstall that leaves nothing.
check_installer_under_wine() { # .msi
  local wine=("${no_aslr[@]}" "$WINE_LOADER") drive=$WINEPREFIX/drive_c
  local folder="$WINEPREFIX/drive_c/Program Files/VELDO" uninstall code newer newer_code field
  uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
  windows_path() { local path; path=$(realpath "$1"); printf 'Z:%s' "${path//\//\\}"; }
  product_code() { msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p'; }
  shortcuts() { find "$drive" -path '*/Start Menu/Programs/VELDO.lnk'; }
  # Wine's msiexec fills standard error with its own complaints, shown only
  # when it fails.
  msiexec() {
    "${wine[@]}" msiexec "$@" /qn 2>"$work/msiexec.log" && return
    local status=$?
    cat "$work/msiexec.log" >&2
    return $status
  }
  # Wine's reg writes its "Unable to find" to standard output: its status tells.
  registered() { "${wine[@]}" reg query "$uninstall\\$1" >/dev/null 2>&1; }
  code=$(product_code "$1")
  # The prefix stays from run to run: an install of this version that an
  # interrupted run left goes first.
  msiexec /x "$(windows_path "$1")" 2>/dev/null || true
  if [[ -e $folder || -n $(shortcuts) ]]; then
    echo "$folder or a VELDO shortcut is left from an earlier run: remove $WINEPREFIX" >&2
    return 1
  fi

  msiexec /i "$(windows_path "$1")"
  cmp build-windows/msi/veldo.exe "$folder/veldo.exe"
  [[ -f $folder/README.txt && -f $folder/LICENSE.txt ]]
  # Wine puts a machine-wide shortcut in the user's Start menu; Windows in
  # ProgramData's. Either way one, that opens the installed program.
  if [[ $(shortcuts | wc -l) != 1 ]] ||
    [[ $(strings "$(shortcuts)") != *'C:\Program Files\VELDO\veldo.exe'* ]]; then
    echo "$1: no one Start-menu shortcut to veldo.exe: $(shortcuts)" >&2
    return 1
  fi
  local entry
  entry=$("${wine[@]}" reg query "$uninstall\\$code" 2>/dev/null | tr -d '\r')
  for field in 'DisplayName    REG_SZ    VELDO' 'Publisher    REG_SZ    The VELDO developers' \
    "DisplayVersion    REG_SZ    $(msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductVersion\t//p')"; do
    if [[ $entry != *"$field"* ]]; then
      printf '%s: Apps & features has no %s; it has\n%s\n' "$1" "$field" "$entry" >&2
      return 1
    fi
  done
  # The icon of Apps & features, which Windows Installer keeps for it.
  [[ -f $drive/windows/Installer/$code/veldo.ico ]]
  # The Linux program's bytes with a CR before every LF, as text mode writes them.
  printf '12\n' | build/veldo | sed 's/$/\r/' >"$work/report-12"
  printf '12\n' | "${wine[@]}" 'C:\Program Files\VELDO\veldo.exe' >"$work/installed-12"
  cmp "$work/report-12" "$work/installed-12"

  # A newer version: the same package with a higher version and, as every
  # version has, a product code of its own.
  newer=$work/veldo-newer.msi
  newer_code=$(printf '{%s}' "$(cat /proc/sys/kernel/random/uuid)" | tr a-z A-Z)
  sed -e "s/Product Id=\"[^\"]*\"/Product Id=\"$newer_code\"/" \
    -e 's/ Version="\([0-9]*\)\.\([0-9]*\)\.\([0-9]*\)"/ Version="\1.\2.9\3"/' \
    build-windows/msi/veldo.wxs >build-windows/msi/veldo-newer.wxs
  (cd build-windows/msi && wixl --arch x64 -o "$newer" veldo-newer.wxs)
  msiexec /i "$(windows_path "$newer")"
  if registered "$code" || ! registered "$newer_code"; then
    echo "$1: a newer version installed over it left it in place" >&2
    return 1
  fi
  [[ -f $folder/veldo.exe && $(shortcuts | wc -l) == 1 ]]
  # And the older one, started over the newer, refuses and changes nothing.
  if msiexec /i "$(windows_path "$1")" 2>/dev/null || registered "$code" ||
    ! registered "$newer_code"; then
    echo "$1: installed over a newer version" >&2
    return 1
  fi

  msiexec /x "$(windows_path "$newer")"
  if [[ -e $folder || -n $(shortcuts) ]] || registered "$newer_code" ||
    "${wine[@]}" reg query 'HKLM\Software\VELDO' >/dev/null 2>&1; then
    echo "$1: the uninstall left $folder, a shortcut or a registry key behind" >&2
    return 1
  fi
  echo "$1: installed, ran, replaced by a newer version and uninstalled under Wine, nothing left"
}

# Without a stage named, the stages run side by side in five groups, each a
# run of this script of its own, so that the whole check takes about as long
# as its longest group: release and windows share the folder build/, so
# they run one after another in one group; every other stage is a group of
# its own. Each group's output is kept and
# shown whole once all have ended, in the order of the groups.
if (($# == 0)); then
  groups=("release windows" package sanitize tidy fuzz reproducible)
  group_pids=()
  started=$SECONDS
  for i in "${!groups[@]}"; do
    read -r -a group_stages <<<"${groups[$i]}"
    bash "$root/scripts/check.sh" "${group_stages[@]}" >"$work/group-$i.log" 2>&1 &
    group_pids+=($!)
    background+=($!)
  done
  failed=()
  for i in "${!groups[@]}"; do
    wait "${group_pids[$i]}" || failed+=("${groups[$i]}")
  done
  background=()
  for i in "${!groups[@]}"; do cat "$work/group-$i.log"; done
  if ((${#failed[@]})); then
    stage="${failed[*]}"
    exit 1
  fi
  printf '\n==== all %d groups passed, side by side, in %d s\n' "${#groups[@]}" $((SECONDS - started))
  exit 0
fi

declare -A titles=(
  [release]="release build and tests"
  [sanitize]="sanitized build and tests"
  [tidy]="clang-tidy and clang-format"
  [fuzz]="fuzz targets, ${fuzz_seconds} s at once"
  [package]="Debian package, zip and installer"
  [reproducible]="reproducible builds"
  [windows]="windows build and tests"
)
timings=()
for stage in "${stages[@]}"; do
  printf '\n==== %s: %s\n' "$stage" "${titles[$stage]}"
  started=$SECONDS
  "stage_$stage"
  timings+=("$(printf '%-13s %-34s %5d s' "$stage" "${titles[$stage]}" $((SECONDS - started)))")
done
stage=""

printf '\n==== all checks passed\n'
printf '%s\n' "${timings[@]}"
