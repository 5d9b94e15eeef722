#!/usr/bin/env bash
# The real program draws its frames: the captures of chosen frames are the
# back buffer at the window's size, cleared white while no level is loaded;
# an effect that does not compile shows the "Fx Compile Error" box with the
# compiler's text and ends the run.
source "$(dirname "$0")/lib.sh"

game=$(make_game_copy)
trap 'rm -rf "$game"' EXIT
cd "$game"

ZAXEL_DIALOGS=stderr ZAXEL_QUIT_AFTER=5 ZAXEL_LOG="$game/run.log" ZAXEL_CAPTURE="$game/capture" \
  ZAXEL_CAPTURE_FRAMES=2,4 "$QV_BUILD/quorvane" || fail "quorvane exited with $?"
expect_contains run.log "Graphics Active"
for frame in 2 4; do
  shot="capture/frame_$frame.png"
  [ -f "$shot" ] || fail "no capture of frame $frame"
  [ "$(identify -format '%w %h' "$shot")" = "1024 768" ] || fail "$shot is not 1024x768"
  [ "$(convert "$shot" -format '%[fx:minima]' info:)" = 1 ] || fail "$shot is not all white"
done
[ ! -e capture/frame_3.png ] || fail "frame 3 was captured"

# A broken effect: the box names the file and line, the run ends at once.
printf 'technique Technique0 {\n  pass { Glitter = true; }\n}\n' > Effects/Lit.fx
ZAXEL_DIALOGS=stderr ZAXEL_QUIT_AFTER=500 ZAXEL_LOG="$game/broken.log" "$QV_BUILD/quorvane" \
  2> err.txt || fail "exit code $? after a compile error"
expect_contains err.txt "Fx Compile Error"
expect_contains err.txt "Effects/Lit.fx(2): error: unknown render state 'Glitter'"
expect_contains broken.log "Shutting Down Zaxels"
echo "graphics: ok"
