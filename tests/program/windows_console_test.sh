#!/usr/bin/env bash
# The Windows build at a terminal: veldo.exe under Wine inside a detached
# tmux, its screen read back with capture-pane. Each case waits for a
# screen before it types the next key: keys typed before Wine's console is
# up would go to the terminal's own line discipline instead.
#
#   bash tests/program/windows_console_test.sh path/to/veldo.exe
#
# Needs tmux and Wine, its loader in WINE_LOADER and WINEPREFIX prepared
# beforehand, as `scripts/check.sh windows` exports them (doc/windows.md).
# What Wine does otherwise than Windows is not asserted here: Ctrl+C is
# always a signal, the key that ends the closing wait is dropped at the
# exit, Home and End from tmux carry no key code, Escape has the
# character 0.
set -euo pipefail

exe=$(realpath "$1")
loader=${WINE_LOADER:?WINE_LOADER must name the loader of Wine}
work=$(mktemp -d)
socket=""
on_tmux() { tmux -S "$socket" "$@"; }
stop_tmux() { [[ -z $socket ]] || on_tmux kill-server 2>/dev/null || true; }
trap 'stop_tmux; rm -rf "$work"' EXIT
# Room in the pane's history for a report of thousands of pairs.
printf 'set -g history-limit 100000\n' >"$work/tmux.conf"

case_name=""
cases=0
# The first failure ends the run, with the pane's last lines.
fail() {
  printf 'FAIL [%s] %s\n' "$case_name" "$1"
  history | tail -n 15
  exit 1
}

# Everything the pane has shown, scrollback included, and its visible rows.
history() { on_tmux capture-pane -p -J -S - -t veldo; }
visible() { on_tmux capture-pane -p -t veldo; }

# Waits until at least `count` lines of the pane's history contain `text`.
# Only a hang runs into the limit.
wait_for() {
  local text=$1 count=${2:-1}
  for ((i = 0; i < 300; ++i)); do
    (($(history | grep -cF -- "$text") >= count)) && return 0
    sleep 0.1
  done
  fail "never shown ($count times): $text"
}

shown_times() { history | grep -cF -- "$1" || true; }

step() {
  case_name=$1
  printf -- '---- %s\n' "$case_name"
}

# Starts the program in a new pane whose screen is full of other lines, so
# that the clearing shows. The pane's shell records the exit status. A
# second argument is what Wine runs instead, in the program's folder.
start() {
  step "$1"
  local command=${2:-"'$exe'"}
  rm -f "$work/status"
  stop_tmux
  cases=$((cases + 1))
  socket=$work/tmux-$cases.sock
  # One terminal type whatever the caller's, so that every run draws alike
  # (Wine 8 was seen to read keys as xterm, tmux-256color and screen).
  on_tmux -f "$work/tmux.conf" new-session -d -s veldo -x 100 -y 50 \
    "seq 1 200; cd '$(dirname "$exe")' && TERM=xterm '$loader' $command; echo \$? >'$work/status'; sleep 600"
  wait_for "9.000.000.000.000.000.000 --->"
}

running() { [[ ! -e $work/status ]]; }

expect_status() {
  for ((i = 0; i < 300; ++i)); do
    [[ -s $work/status ]] && break
    sleep 0.1
  done
  local status
  status=$(cat "$work/status" 2>/dev/null || echo "none: still running")
  [[ $status == "$1" ]] || fail "exit status $status, expected $1"
}

# CPU time of the program over a second, in clock ticks: a wait that spins
# burns about a hundred.
cpu_ticks_over_a_second() {
  local shell program before after
  shell=$(on_tmux display-message -p -t veldo '#{pane_pid}')
  program=$(pgrep -P "$shell" | head -n 1)
  before=$(awk '{print $14 + $15}' "/proc/$program/stat")
  sleep 1
  after=$(awk '{print $14 + $15}' "/proc/$program/stat")
  echo $((after - before))
}

start "the clearing, the title with its full blocks, a line edited with Backspace and Left"
screen=$(visible)
[[ -z $(sed -n '1,4p' <<<"$screen" | tr -d ' ') ]] || fail "the four rows above the logo are not blank"
sed -n 5p <<<"$screen" | grep -qF "██    ██" || fail "the logo's first row is not the fifth row"
grep -qxE '[0-9]+' <<<"$screen" && fail "lines written before the program are still on screen"
(($(grep -o '█' <<<"$screen" | wc -l) > 100)) || fail "no logo of full blocks on screen"
on_tmux send-keys -t veldo 2 7 7 9 BSpace 0 Left 2
wait_for "27720"
on_tmux send-keys -t veldo Enter
wait_for " Inizio scomposizione del numero 27720 in DUE FATTORI"

step "27720: an arrow at the first pause, whose second code ends the second pause"
wait_for "Per continuare, premere un tasto qualsiasi..."
(($(shown_times "47) ---> 2 x 13860 = 27720") == 0)) || fail "the list went on before a key"
on_tmux send-keys -t veldo Up
wait_for "Premere un tasto qualsiasi per terminare..."
(($(shown_times "Per continuare, premere un tasto qualsiasi...") == 2)) || fail "not two pauses"
(($(shown_times "47) ---> 2 x 13860 = 27720") == 1)) || fail "the last list line is missing"
step "27720: a letter ends the closing wait"
sleep 0.5
running || fail "the closing wait ended without a key"
on_tmux send-keys -t veldo a
expect_status 0

start "5040: a function key at the only pause, whose second code ends the closing wait"
on_tmux send-keys -t veldo 5 0 4 0 Enter
wait_for "Per continuare, premere un tasto qualsiasi..."
on_tmux send-keys -t veldo F5
expect_status 0
(($(shown_times "29) ---> 2 x 2520 = 5040") == 1)) || fail "the list did not go on after the pause"
(($(shown_times "Premere un tasto qualsiasi per terminare...") == 1)) || fail "no closing prompt"

start "a rejected line: the closing wait sleeps, Enter's release ends nothing, a letter ends it"
on_tmux send-keys -t veldo x Enter
wait_for " ERRORE DI INPUT!"
wait_for "Premere un tasto qualsiasi per terminare..."
ticks=$(cpu_ticks_over_a_second)
((ticks < 20)) || fail "the closing wait burnt $ticks clock ticks in a second"
running || fail "the closing wait ended without a key"
on_tmux send-keys -t veldo q
expect_status 1

# The console is Wine's own, not the pane: the lines of a program that ran
# before in the same console leave its cursor far down.
start "lines of another program before: the clearing puts the cursor back at the top" \
  "cmd /c \"(for /l %i in (1,1,30) do @echo %i) & veldo.exe\""
screen=$(visible)
[[ -z $(sed -n '1,4p' <<<"$screen" | tr -d ' ') ]] || fail "the four rows above the logo are not blank"
sed -n 5p <<<"$screen" | grep -qF "██    ██" || fail "the logo's first row is not the fifth row"
grep -qxE '[0-9]+' <<<"$screen" && fail "lines written before the program are still on screen"
on_tmux send-keys -t veldo 1 2 Enter
wait_for "Premere un tasto qualsiasi per terminare..."
on_tmux send-keys -t veldo a
expect_status 0

start "a line whose key releases have not come: the closing wait starts with nothing queued" \
  "start_with_keys_down.exe 12 veldo.exe"
wait_for "Premere un tasto qualsiasi per terminare..."
sleep 0.5
running || fail "the closing wait ended with no key"
on_tmux send-keys -t veldo a
expect_status 0

# Ended by Ctrl+C, Ctrl+Break or the window's close, the process ends with
# STATUS_CONTROL_C_EXIT (0xC000013A), as Windows ends a console program
# that has no handler; Wine gives the shell its low byte.
interrupted=58

start "Ctrl+C at the prompt ends an interrupted run"
on_tmux send-keys -t veldo C-c
expect_status $interrupted

# 97772875200 has 2015 pairs: about 240 KB of pair blocks come between the
# heading and the first pause, nearly twice the output's block of 128 KiB,
# and each block takes many console writes.
start "a report longer than an output block before its first pause arrives whole"
on_tmux send-keys -t veldo 9 7 7 7 2 8 7 5 2 0 0 Enter
wait_for "Per continuare, premere un tasto qualsiasi..."
(($(shown_times " Scomposizione (") == 2015)) ||
  fail "$(shown_times " Scomposizione (") pair blocks shown of 2015"
(($(shown_times " Scomposizione (2015)") == 1)) || fail "the last pair block is missing"
(($(shown_times "= 97772875200") == 2015 + 20)) ||
  fail "$(shown_times "= 97772875200") lines with the product, not 2015 blocks and one page"
step "the long report: a key for each of its 100 pauses, and one for the closing wait"
on_tmux send-keys -t veldo $(printf 'a %.0s' {1..100})
wait_for "Premere un tasto qualsiasi per terminare..."
(($(shown_times "Per continuare, premere un tasto qualsiasi...") == 100)) || fail "not 100 pauses"
(($(shown_times "= 97772875200") == 2 * 2015)) ||
  fail "$(shown_times "= 97772875200") lines with the product, not 2015 blocks and 2015 list lines"
on_tmux send-keys -t veldo a
expect_status 0

printf 'all console cases passed\n'
