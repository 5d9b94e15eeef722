#!/usr/bin/env bash
# The model viewer in the real program: a genesis stream that names the
# viewer's cogs starts it; the captured frame shows a sky above the floor;
# Escape, through the viewer's control map, ends the run.
source "$(dirname "$0")/lib.sh"

game=$(make_game_copy)
trap 'rm -rf "$game"' EXIT
cd "$game"

printf '<?xml version="1.0" encoding="UTF-8"?>\n<Stream>\n  <arcfile>Viewer.xml</arcfile>\n</Stream>\n' \
  > Config/genesis.xml
printf '108 key down Escape\n109 key up Escape\n' > input.txt
ZAXEL_DIALOGS=stderr ZAXEL_QUIT_AFTER=600 ZAXEL_FIXED_DT=0.02 ZAXEL_LOG="$game/run.log" \
  ZAXEL_INPUT_SCRIPT=input.txt ZAXEL_CAPTURE="$game/capture" ZAXEL_CAPTURE_FRAMES=104,120 \
  "$QV_BUILD/quorvane" || fail "quorvane exited with $?"
expect_in_order run.log "Reading Genesis Stream" "Creating Cog GraphicsCog" \
  "Loading Mesh Models/Floor.ZMF" "Loading Mesh Models/Snake.ZMF" "Loading Mesh Models/Target.ZMF" \
  "Starting Core Engine Loop" "Shutting Down Zaxels"
# Past the fade from black of the first 101 frames.
shot=capture/frame_104.png
[ -f "$shot" ] || fail "no capture of frame 104"
# Sky blue at the top, not the white clear colour.
read -r r g b < <(convert "$shot" -crop 1x1+512+30 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
[ "$b" -gt $((r + 30)) ] || fail "no sky at the top of $shot ($r $g $b)"
# Escape ended the run within the frame it was pressed in or the next, long
# before the frame limit: no frame after it was drawn.
[ ! -e capture/frame_120.png ] || fail "frame 120 was drawn: the run did not end on Escape"
echo "viewer: ok"
