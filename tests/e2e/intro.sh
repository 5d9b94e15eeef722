#!/usr/bin/env bash
# The intro of the real program on the fixed clock of 0.05 s a frame: the
# full-screen logo picture first (state 0, ten seconds); late in state 2 the
# flock holds the Ferolan logo, so against a frame after the intro the
# screen is brighter along the logo's projected ring and not between the
# ring and the F; a click during the intro ends it as the end of its
# timeline does.
source "$(dirname "$0")/lib.sh"

game=$(make_game_copy)
trap 'rm -rf "$game"' EXIT
cd "$game"
# The frames after the intro are the reference of the scene alone: the main
# menu that the intro ends with stands off the screen in this copy.
sed -i '0,/<real name="X">[^<]*<\/real>/s//<real name="X">4<\/real>/' GUI/MainMenu.xml

echo "1 moveto 1000 20" > mouse.script
ZAXEL_DIALOGS=stderr ZAXEL_FIXED_DT=0.05 ZAXEL_QUIT_AFTER=655 ZAXEL_LOG="$game/run.log" \
  ZAXEL_INPUT_SCRIPT=mouse.script ZAXEL_CAPTURE="$game/capture" ZAXEL_CAPTURE_FRAMES=150,420,650 \
  ALSOFT_DRIVERS=null "$QV_BUILD/quorvane" || fail "quorvane exited with $?"
expect_in_order run.log "Creating Cog InputController" "Creating Cog IntroFlock" "Loading Texture Textures/FL512.png"
grep -q "Resource leak" run.log && fail "a resource leaked"
for frame in 150 420 650; do [ -f "capture/frame_$frame.png" ] || fail "no capture of frame $frame"; done

# State 0: the picture over the whole screen.
convert Textures/FL512.png -resize '1024x768!' picture.png
error=$(compare -metric MAE capture/frame_150.png picture.png null: 2>&1 | sed 's/.*(\(.*\))/\1/')
awk -v e="$error" 'BEGIN { exit !(e < 0.05) }' || fail "frame 150 is not the logo picture (error $error)"

# The camera looks from (0, 0, -500) at the flock's place, so the logo's
# ring (radii 82 to 100 of the mesh, scaled by 1.1) lies round the centre
# of the screen, 167 to 204 pixels out. Pixels are counted in a 500 x 500
# square about the centre that grew brighter by a tenth.
brighter() {
  convert "$1" capture/frame_650.png -crop 500x500+262+134 +repage \
    -fx "($2) && (u.intensity - v.intensity) > 0.1" -format '%[fx:round(mean*w*h)]' info:
}
ring=$(brighter capture/frame_420.png 'hypot(i-250,j-250) > 160 && hypot(i-250,j-250) < 212')
gap=$(brighter capture/frame_420.png 'i > 330 && i < 395 && j > 235 && j < 300')
[ "$ring" -gt 200 ] || fail "the ring is not brighter in state 2 ($ring pixels)"
[ "$gap" -eq 0 ] || fail "the gap between the ring and the F is brighter ($gap pixels)"

# A click in state 1 ends the intro: 60 frames later (the fade that state 0
# began is over by then) not a pixel is brighter than after the intro.
printf '1 moveto 1000 20\n250 button down left\n251 button up left\n' > click.script
ZAXEL_DIALOGS=stderr ZAXEL_FIXED_DT=0.05 ZAXEL_QUIT_AFTER=320 ZAXEL_LOG="$game/click.log" \
  ZAXEL_INPUT_SCRIPT=click.script ZAXEL_CAPTURE="$game/clicked" ZAXEL_CAPTURE_FRAMES=310 \
  ALSOFT_DRIVERS=null "$QV_BUILD/quorvane" || fail "quorvane exited with $? after the click"
left=$(brighter clicked/frame_310.png 1)
[ "$left" -eq 0 ] || fail "the click did not end the intro ($left pixels brighter)"
echo "intro: ok"
