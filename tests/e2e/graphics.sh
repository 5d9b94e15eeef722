#!/usr/bin/env bash
# The real program draws its frames: the captures of chosen frames are the
# back buffer at the window's size; every start fades in from black over
# 101 frames, then the screen is the sky of an empty cube (no level is
# loaded, no intro runs) with the GUI's cursor where the input script put
# the mouse; an effect that does not compile shows the "Fx Compile Error"
# box with the compiler's text and ends the run.
source "$(dirname "$0")/lib.sh"

game=$(make_game_copy)
trap 'rm -rf "$game"' EXIT
cd "$game"
# No input controller, so no camera and no intro, and no cube for the sky:
# the graphics module's own frames.
cat > Config/genesis.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Stream><arcfile>Data/NetController.xml</arcfile></Stream>
XML
sed -i 's|<string name="introCubeMapFile">[^<]*</string>|<string name="introCubeMapFile"></string>|' Config/Logic.xml
# The music player, the one screen shown from the start, stands off the
# screen in this copy.
sed -i '0,/<real name="X">[^<]*<\/real>/s//<real name="X">4<\/real>/' GUI/MusicPlayer.xml

echo "1 moveto 900 700" > mouse.script
ZAXEL_DIALOGS=stderr ZAXEL_QUIT_AFTER=112 ZAXEL_LOG="$game/run.log" ZAXEL_CAPTURE="$game/capture" \
  ZAXEL_INPUT_SCRIPT=mouse.script ZAXEL_CAPTURE_FRAMES=2,4,110 "$QV_BUILD/quorvane" ||
  fail "quorvane exited with $?"
expect_contains run.log "Graphics Active"
for frame in 2 4 110; do
  shot="capture/frame_$frame.png"
  [ -f "$shot" ] || fail "no capture of frame $frame"
  [ "$(identify -format '%w %h' "$shot")" = "1024 768" ] || fail "$shot is not 1024x768"
done
[ ! -e capture/frame_3.png ] || fail "frame 3 was captured"
mean() { convert "$1" "${@:2}" -format '%[fx:mean]' info:; }
cursor=(-crop 64x64+868+668)
awk -v a="$(mean capture/frame_2.png)" -v b="$(mean capture/frame_4.png "${cursor[@]}")" \
  -v c="$(mean capture/frame_2.png "${cursor[@]}")" 'BEGIN { exit !(a == 0 && b > c) }' ||
  fail "frames 2 and 4 do not show the fade from black"
# After the fade: the empty sky everywhere but the cursor's cell, which holds it.
convert capture/frame_110.png -fill black -draw "rectangle 868,668 932,732" -format '%[fx:maxima]' info: |
  grep -qx 0 || fail "frame 110 is not the empty sky outside the cursor"
[ "$(convert capture/frame_110.png "${cursor[@]}" -format '%[fx:maxima]' info:)" != 0 ] ||
  fail "no cursor at the mouse"
xmllint --noout GUI/Config.xml || fail "GUI/Config.xml is not well-formed"

# A broken effect: the box names the file and line, the run ends at once
# and reports the failure.
printf 'technique Technique0 {\n  pass { Glitter = true; }\n}\n' > Effects/Lit.fx
code=0
ZAXEL_DIALOGS=stderr ZAXEL_QUIT_AFTER=500 ZAXEL_LOG="$game/broken.log" "$QV_BUILD/quorvane" \
  2> err.txt || code=$?
[ "$code" = 1 ] || fail "exit code $code after a compile error, not 1"
expect_contains err.txt "Fx Compile Error"
expect_contains err.txt "Effects/Lit.fx(2): error: unknown render state 'Glitter'"
expect_contains broken.log "Shutting Down Zaxels"
echo "graphics: ok"
