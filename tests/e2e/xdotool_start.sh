#!/usr/bin/env bash
# The single-player start path with real X input: xdotool moves the
# pointer over the game's window and clicks, the way a player does (no
# input script). A click ends the intro, Single Player, the time limit's
# up arrow (its text changes on the screen), Start Game; the level loads;
# Escape opens the in-game menu and Exit Game ends the run with code 0.
# Every step waits for the console line or the picture it leads to.
source "$(dirname "$0")/lib.sh"

game=$(make_game_copy)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$game"' EXIT
cd "$game"
keep="$QV_BUILD/artifacts/xdotool"
rm -rf "$keep"
mkdir -p "$keep"

ZAXEL_DIALOGS=stderr ZAXEL_FIXED_DT=0.05 ZAXEL_QUIT_AFTER=20000 ZAXEL_LOG="$game/run.log" \
  ALSOFT_DRIVERS=null "$QV_BUILD/quorvane" 2> run.err &
pid=$!

# Waits up to a minute for a line that starts with the text.
wait_for_line() {
  local i
  for i in $(seq 600); do
    grep -q "^$1" run.log 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || fail "quorvane ended before '$1'"
    sleep 0.1
  done
  shot "$keep/stuck.png"
  fail "no '$1' in a minute"
}

window=$(xdotool search --sync --limit 1 --name '^Quorvane$') || fail "no window named Quorvane"
# A click at a point of the window: the pointer goes there in two moves,
# so the game sees it move, then the left button, held over a few frames
# (the game reads the button's state once a frame).
click() {
  xdotool mousemove --window "$window" $(($1 - 4)) "$2" sleep 0.3 mousemove --window "$window" "$1" "$2" sleep 0.3 \
    mousedown 1 sleep 0.3 mouseup 1
  sleep 0.5
}
shot() { import -window root "$1"; }
# The mean difference per channel, 0 to 255, of two pictures' regions.
region_difference() {
  convert "$1" -crop "$3" +repage ra.png
  convert "$2" -crop "$3" +repage rb.png
  compare -metric MAE ra.png rb.png null: 2>&1 | sed 's/ .*//' | awk '{ printf "%d", $1 / 257 }'
}

wait_for_line "Loading Texture Textures/FL512.png"
sleep 1
click 1000 20      # ends the intro
sleep 6            # the main menu fades in
click 512 284      # Single Player
wait_for_line "Creating Cog LevelData"
sleep 2
shot before.png
click 724 304      # the time limit's up arrow: None -> 5 Minutes
sleep 2
shot after.png
cp before.png after.png "$keep/"
time_text=120x32+580+288
d=$(region_difference before.png after.png $time_text)
[ "$d" -gt 10 ] || fail "the time limit's text did not change (difference $d)"
click 740 420      # Start Game
wait_for_line "Level Loaded"
sleep 2
xdotool mousemove --window "$window" 600 300 sleep 0.3 mousemove --window "$window" 604 300 sleep 0.3
xdotool keydown Escape sleep 0.3 keyup Escape
sleep 2
shot menu.png
cp menu.png "$keep/"
click 512 468      # Exit Game
for i in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid"
status=$?
pid=
cp run.log "$keep/"
[ "$status" -eq 0 ] || { tail -n 20 run.err >&2; fail "quorvane exited with $status"; }
expect_in_order run.log "Creating Cog LevelData" "Loading Level" "Level Loaded" "Destroying All Cogs" "Shutting Down Zaxels"
for bad in "Resource leak" "Bad ZMF" "Error Opening" "Failed to Load" "Network call refused"; do
  ! grep -qF "$bad" run.log run.err || fail "'$bad' was logged"
done
echo "xdotool start: ok"
