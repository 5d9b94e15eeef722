#!/usr/bin/env bash
# The selection as the player sees it, in the real program on the fixed
# clock of 1/60 s a frame: a single-player match (no bot thinks, so nothing
# but the player's queen moves) started by keys of a test control map, then
# clicks by an input script. The selection's highlight is the set of pixels
# whose green minus the larger of red and blue is at least 40 higher than in
# the same frame of a second run that differs only by clicks into the
# nothing beside the level, which drop the selection just before the frame.
# At the start the highlight lies in the 64 x 64 square at the centre (the
# queen), a left click on empty ground removes it, one on the queen brings
# it back, and 10 s after a right click at (700, 450) it lies in the
# 160 x 160 square there.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/input_lib.sh"

game=$(make_game_copy)
trap '[ -n "${QV_KEEP:-}" ] || rm -rf "$game"' EXIT
cd "$game"
prepare_input_game

# Both runs; "B" lines only in the run without the selection.
# The console shown while the level loads slides away at a pace of the
# wall clock: the frames compared come after it has gone for sure.
cat > steps.txt <<'STEPS'
5 moveto 512 384
6 button down left
7 button up left
30 key down F11
31 key up F11
40 key down F12
41 key up F12
438 moveto 20 300
B 444 button down left
B 445 button up left
461 button down left
462 button up left
490 moveto 512 384
491 button down left
492 button up left
500 moveto 20 300
B 506 button down left
B 507 button up left
530 moveto 512 384
531 button down left
532 button up left
540 moveto 700 450
541 button down right
542 button up right
1130 moveto 20 300
B 1136 button down left
B 1137 button up left
STEPS
grep -v '^B ' steps.txt > with.script
sed 's/^B //' steps.txt > without.script

run() {
  ZAXEL_DIALOGS=stderr ZAXEL_FIXED_DT=0.016666666666666666 ZAXEL_QUIT_AFTER=1150 ZAXEL_LOG="$game/$1.log" \
    ZAXEL_INPUT_SCRIPT="$1.script" ZAXEL_CAPTURE="$game/$1" ZAXEL_CAPTURE_FRAMES=440,450,480,520,1142 \
    ALSOFT_DRIVERS=null "$QV_BUILD/quorvane" || fail "quorvane exited with $? ($1)"
  expect_in_order "$1.log" "Starting Core Engine Loop" "Level Loaded"
}

run with
# The generator's seed is the start-up's whole seconds: the runs are the
# same world only when they agree before their inputs part.
for attempt in 1 2 3; do
  run without
  same_frame with/frame_440.png without/frame_440.png && break
  [ "$attempt" = 3 ] && fail "the two runs never started alike"
done

check_highlight "at the start" with/frame_450.png without/frame_450.png 480 352 64
check_no_highlight "after a click on empty ground" with/frame_480.png without/frame_480.png
check_highlight "after a click on the queen" with/frame_520.png without/frame_520.png 480 352 64
check_highlight "10 s after the right click" with/frame_1142.png without/frame_1142.png 620 370 160
echo "input: ok"
