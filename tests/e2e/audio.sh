#!/usr/bin/env bash
# Sound set-up of the real program. On OpenAL's silent null device a driver
# is listed and sound starts without a sound error; with no device at all (an
# unknown backend name leaves OpenAL none) the game reports sound disabled
# and goes on. Both runs reach the frame loop and exit 0.
source "$(dirname "$0")/lib.sh"

game=$(make_game_copy)
trap 'rm -rf "$game"' EXIT
cd "$game"

run() {
  ALSOFT_DRIVERS=$1 ZAXEL_DIALOGS=stderr ZAXEL_QUIT_AFTER=30 ZAXEL_LOG="$game/$1.log" \
    "$QV_BUILD/quorvane" || fail "ALSOFT_DRIVERS=$1: exit code $?"
}

run null
expect_in_order null.log "Driver " "Audio Active" "Starting Core Engine Loop"
driver=$(grep -x -A1 "Driver " null.log | sed -n 2p)
[ -n "$driver" ] || fail "no driver name after 'Driver '"
sound_errors="Error Initializing FMOD|ERROR LOADING|Error Playing Sound|ERROR: .* 3D Sound|No available Sound Driver"
if grep -qE "$sound_errors" null.log; then fail "a sound error was logged on the null device"; fi

run none
expect_in_order none.log "Driver " "Error Initializing FMOD, Sound Disabled." "Audio Active" \
  "Starting Core Engine Loop"
echo "audio: ok (null device: $driver)"
