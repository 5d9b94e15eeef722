#!/usr/bin/env bash
# The program starts the AI module with the shipped Config/AI.xml and, from
# a game folder without it, on the defaults with a console line; both runs
# end cleanly with no mesh reference left behind.
source "$(dirname "$0")/lib.sh"

game=$(make_game_copy)
trap 'rm -rf "$game"' EXIT
cd "$game"

run() {
  local name=$1
  ZAXEL_DIALOGS=stderr ZAXEL_QUIT_AFTER=60 ZAXEL_FIXED_DT=0.016666667 ZAXEL_LOG="$game/$name.log" \
    "$QV_BUILD/quorvane" 2> "$name.err" || { cat "$name.err" >&2; fail "$name: quorvane exited with $?"; }
  expect_in_order "$name.log" "Physics Active" "AI Active" "IO Active" "Starting Core Engine Loop"
  ! grep -qF "Resource leak" "$name.log" "$name.err" || fail "$name: a resource leak was reported"
}

run shipped
! grep -qF "AI defaults used" shipped.log || fail "the shipped Config/AI.xml was not read"

rm Config/AI.xml
run defaults
expect_in_order defaults.log "Config/AI.xml not found, AI defaults used" "AI Active"
echo "ai: ok"
