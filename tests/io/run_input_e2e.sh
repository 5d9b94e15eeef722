#!/usr/bin/env bash
# Drives the probe host under the current X display, by xdotool or by an
# input script, and checks the named functions in its ZAXEL_LOG file.
#   run_input_e2e.sh xdotool|script HOST FIXTURES DATA
set -euo pipefail
mode=$1 host=$2 fixtures=$3 data=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$fixtures"/. "$work"/
cp "$data/Config/IOConfig.xml" "$work/Config/"  # the game's own settings
log=$work/run.log
export ZAXEL_LOG=$log ZAXEL_DIALOGS=stderr
cd "$work"

fail() {
  echo "FAIL: $*"
  echo "---- log"
  cat "$log" 2>/dev/null || true
  exit 1
}

wait_for() {
  for _ in $(seq 1 200); do
    grep -q -x -- "$1" "$log" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "timed out waiting for \"$1\""
}

# Each pattern (a whole line, extended regex) must follow the one before.
expect_in_order() {
  local after=0 line
  for pattern in "$@"; do
    line=$(tail -n +"$((after + 1))" "$log" | grep -n -x -E -- "$pattern" | head -1 | cut -d: -f1 || true)
    [ -n "$line" ] || fail "no \"$pattern\" after line $after"
    after=$((after + line))
  done
}

expect_count() {
  local count
  count=$(grep -c -x -E -- "$2" "$log" || true)
  [ "$count" -eq "$1" ] || fail "$count lines \"$2\", expected $1"
}

hold() {  # hold a key or button long enough for several frames
  xdotool "$1"down "$2"
  sleep 0.1
  xdotool "$1"up "$2"
  sleep 0.1
}

case $mode in
  xdotool)
    ZAXEL_QUIT_AFTER=20000 "$host" &
    pid=$!
    wait_for "Host Running"
    sleep 0.2
    xdotool mousemove 300 200
    sleep 0.2
    hold key f
    hold mouse 3
    hold key Return
    xdotool keydown shift
    hold key h
    xdotool keyup shift
    sleep 0.1
    hold key i
    hold key Return
    hold key Escape
    wait "$pid" || fail "the host ended with $?"
    expect_in_order "Probe Moved -?[0-9]+ -?[0-9]+" "Probe Fire" "Probe RClick 300 200" \
      "Probe Typing" "Probe Text Hi" "Probe Quit"
    ;;
  script)
    ZAXEL_INPUT_SCRIPT=$fixtures/probe.script ZAXEL_QUIT_AFTER=400 "$host" || fail "the host ended with $?"
    expect_in_order "Probe Moved -?[0-9]+ -?[0-9]+" "Probe Moved 5 -3" "Probe Fire" \
      "Probe RClick 120 80" "Probe RClick 120 80" "Probe RClick 500 400" \
      "Probe Typing" "Probe Text Ok" "Probe Fire" "Probe Quit"
    expect_count 2 "Probe Fire"
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac
[ -n "${QV_SHOW_LOG:-}" ] && grep "^Probe" "$log"
echo "PASS: $mode"
