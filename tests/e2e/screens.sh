#!/usr/bin/env bash
# The real program clicked through its screens on the fixed clock of 0.05 s
# a frame: a click ends the intro; Single Player; six of the seven bots'
# slots closed (the bots stand still); Start Game; the level loads and the
# HUD shows the selected queen's commands (each grid cell drawn with its
# Icons.png cell) and her slot at x 45; Escape opens the in-game menu;
# Options, Apply (back to the in-game menu); Exit ends the run with code 0.
source "$(dirname "$0")/lib.sh"

game=$(make_game_copy)
trap 'rm -rf "$game"' EXIT
cd "$game"
sed -i 's|<bool name="RunBots">true</bool>|<bool name="RunBots">false</bool>|' Config/AI.xml

# A click at the point: the pointer jumps there and moves a little, so the
# GUI sees it there, then the left button goes down and up.
click() {
  local frame=$1 x=$2 y=$3
  echo "$frame moveto $x $y"
  for i in 1 2 3; do echo "$((frame + i)) move $((i % 2 ? 1 : -1)) 0"; done
  echo "$((frame + 5)) button down left"
  echo "$((frame + 6)) button up left"
}
{
  echo "1 moveto 1000 20"
  echo "20 button down left"
  echo "21 button up left"
  click 40 512 284   # Single Player
  # The names of rows 3 to 8 (slots a bot holds close on a click).
  frame=60
  for row in 2 3 4 5 6 7; do
    click $frame 177 $((76 + row * 6144 / 100))
    frame=$((frame + 10))
  done
  click 130 740 420  # Start Game
  echo "200 moveto 600 300"
  echo "201 move 1 0"
  echo "240 key down Escape"
  echo "241 key up Escape"
  click 260 512 356  # Options
  click 280 688 442  # Apply
  click 300 512 468  # Exit Game
} > ui.script

ZAXEL_DIALOGS=stderr ZAXEL_FIXED_DT=0.05 ZAXEL_QUIT_AFTER=600 ZAXEL_LOG="$game/run.log" \
  ZAXEL_INPUT_SCRIPT=ui.script ZAXEL_CAPTURE="$game/capture" ZAXEL_CAPTURE_FRAMES=120,230,255,275,295,400 \
  ALSOFT_DRIVERS=null "$QV_BUILD/quorvane" || fail "quorvane exited with $?"
expect_in_order run.log "Loading Level" "Level Loaded" "Destroying All Cogs" "Shutting Down Zaxels"
for frame in 120 230 255 275 295; do [ -f "capture/frame_$frame.png" ] || fail "no capture of frame $frame"; done
[ ! -e capture/frame_400.png ] || fail "Exit did not end the run"

# The mean difference per channel, 0 to 255, of a capture's region and a
# cell of Icons.png drawn at its size over what shows beside the region
# (the cell's transparent corners show it).
cell_difference() {
  local capture=$1 cell=$2 x=$3 y=$4 size=$5 ground
  ground=$(convert "$capture" -format "%[pixel:p{$((x - 2)),$((y + size / 2))}]" info:)
  convert Textures/Icons.png -crop "64x64+$((cell % 8 * 64))+$((cell / 8 * 64))" +repage \
    -background "$ground" -flatten -resize "${size}x${size}!" icon.png
  convert "$capture" -crop "${size}x${size}+$x+$y" +repage region.png
  compare -metric MAE region.png icon.png null: 2>&1 | sed 's/ .*//' |
    awk '{ printf "%d", $1 / 257 }'
}
hud=capture/frame_230.png
# The grid's first three cells: Move, Attack, Stop.
for entry in "8 876" "9 920" "10 964"; do
  set -- $entry
  d=$(cell_difference $hud $1 $2 626 40)
  [ "$d" -le 24 ] || fail "grid cell of icon $1 differs by $d"
done
# The local queen's slot: the first one, at x 45, shows a queen.
best=255
for icon in 16 17 18; do
  d=$(cell_difference $hud $icon 45 16 64)
  [ "$d" -lt "$best" ] && best=$d
done
[ "$best" -le 24 ] || fail "no queen at x 45 (difference $best)"

# The in-game menu over the HUD, the options over it, then the menu again.
region() { convert "$1" -crop 288x260+368+254 +repage "$2"; }
region capture/frame_255.png menu.png
region capture/frame_275.png options.png
region capture/frame_295.png applied.png
region $hud plain.png
differ() { compare -metric MAE "$1" "$2" null: 2>&1 | sed 's/ .*//' | awk '{ printf "%d", $1 / 257 }'; }
[ "$(differ menu.png plain.png)" -gt 20 ] || fail "Escape showed no in-game menu"
[ "$(differ options.png menu.png)" -gt 20 ] || fail "Options showed no options"
# The same menu again; the button last pressed still lit under the pointer.
[ "$(differ applied.png menu.png)" -le 12 ] || fail "Apply did not go back to the in-game menu"
echo "screens: ok"
