#!/usr/bin/env bash
# Runs the real game for a few frames with one OpenAL setting and checks the
# sound set-up in its console log.
#   audio_start.sh <quorvane> <game folder> <ALSOFT_DRIVERS value> sound|silent
# "sound": a driver is listed and sound starts without an error.
# "silent": no device opens; the game says so and goes on.
set -uo pipefail
game=$1 folder=$2 drivers=$3 expect=$4

log=$(mktemp)
trap 'rm -f "$log"' EXIT
cd "$folder" || exit 1
ALSOFT_DRIVERS=$drivers ZAXEL_LOG=$log ZAXEL_DIALOGS=stderr ZAXEL_QUIT_AFTER=30 \
  timeout 120 "$game"
status=$?
fail() { echo "FAIL: $*"; echo "--- console log"; cat "$log"; exit 1; }

[ "$status" -eq 0 ] || fail "exit code $status"
grep -qx "Starting Core Engine Loop" "$log" || fail "the frame loop never started"
driver=$(grep -x -A1 "Driver " "$log" | sed -n 2p)
[ -n "$driver" ] || fail "no driver listed"
case "$expect" in
  sound)
    if grep -qi "error" "$log"; then fail "an error was logged"; fi
    ;;
  silent)
    grep -qx "Error Initializing FMOD, Sound Disabled." "$log" || fail "sound was not reported disabled"
    ;;
  *) fail "unknown expectation $expect" ;;
esac
echo "driver: $driver"
