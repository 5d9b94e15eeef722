#!/usr/bin/env bash
# Drives the probe host under the current X display, by xdotool or by an
# input script, and checks the named functions in its ZAXEL_LOG file.
#   run_input_e2e.sh xdotool|script HOST FIXTURES DATA
source "$(dirname "$0")/../e2e/lib.sh"
mode=$1 host=$2 fixtures=$3 data=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/qv_io_e2e.XXXXXX")
log=$work/run.log
# On a failure the log tells what arrived.
trap 'status=$?; [ $status -ne 0 ] && [ -f "$log" ] && { echo "---- $log"; cat "$log"; }; rm -rf "$work"' EXIT
cp -r "$fixtures/." "$work/"
cp "$data/Config/IOConfig.xml" "$work/Config/"  # the game's own settings
export ZAXEL_LOG=$log ZAXEL_DIALOGS=stderr
cd "$work"

wait_for_line() {
  for _ in $(seq 200); do
    grep -qxF -- "$1" "$log" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "timed out waiting for '$1'"
}

expect_count() {
  local count
  count=$(grep -cxF -- "$2" "$log")
  [ "$count" -eq "$1" ] || fail "$count lines '$2', expected $1"
}

# Holds a key or button down for several frames.
hold() {
  xdotool "$1"down "$2"
  sleep 0.1
  xdotool "$1"up "$2"
  sleep 0.1
}

case $mode in
  xdotool)
    ZAXEL_QUIT_AFTER=20000 "$host" &
    pid=$!
    wait_for_line "Host Running"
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
    expect_in_order "$log" "Probe Moved " "Probe Fire" "Probe RClick 300 200" "Probe Typing" \
      "Probe Text Hi" "Probe Quit"
    ;;
  script)
    ZAXEL_INPUT_SCRIPT=$fixtures/probe.script ZAXEL_QUIT_AFTER=400 "$host" || fail "the host ended with $?"
    expect_in_order "$log" "Probe Moved " "Probe Moved 5 -3" "Probe Fire" "Probe RClick 120 80" \
      "Probe RClick 120 80" "Probe RClick 500 400" "Probe Typing" "Probe Text Ok" "Probe Fire" \
      "Probe Quit"
    expect_count 2 "Probe Fire"
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac
echo "$mode: ok"
