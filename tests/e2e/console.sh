#!/usr/bin/env bash
# The developer console of the real program, typed through the keyboard on
# the fixed clock: the intro is clicked away, "SinglePlayer" and
# "StartGame" start a match, then each console command is typed twice
# (Return, the command, Return), so every switch comes back; "xyzzy" prints
# nothing but its echo; "export" writes a file per cog type and component;
# "restart" reads the genesis stream again and the main menu comes back,
# where a new match still takes a right click (the queen moves) and Escape
# (the in-game menu); "exit" ends the program with code 0.
#
#   console.sh            the commands above
#   console.sh clear      "clear", then "restart" and "exit" (the sanitizer run)
source "$(dirname "$0")/lib.sh"

mode=${1:-full}
game=$(make_game_copy)
trap 'rm -rf "$game"' EXIT
cd "$game"

# ---- the input script ----
f=2
: > input.script
ev() { echo "$f $*" >> input.script; }
key() {
  ev key down "$1"
  f=$((f + 1))
  ev key up "$1"
  f=$((f + 1))
}
type_text() {
  local text=$1 i c
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:$i:1}
    if [[ $c =~ [A-Z] ]]; then
      ev key down LShift
      key "$c"
      ev key up LShift
      f=$((f + 1))
    else
      key "${c^^}"
    fi
  done
}
type_line() {
  key Return
  type_text "$1"
  key Return
  f=$((f + 2))
}
click() {  # button x y
  ev moveto "$2" "$3"
  f=$((f + 2))
  ev button down "$1"
  f=$((f + 1))
  ev button up "$1"
  f=$((f + 1))
}
captures=()
capture() {  # name
  eval "$1=$f"
  captures+=("$f")
  f=$((f + 1))
}
# The intro ends on a click; the menus have faded in well before 150 frames.
intro_to_match() {
  click left 1000 20
  f=$((f + 150))
  capture "$1"
  type_line SinglePlayer
  f=$((f + 20))
  type_line StartGame
  f=$((f + 100))
}

commands=(ApplyUpwardForce hud dis fps sound dev console debug simple export physics wire nor ls colltest
  fullscreen qtree vol shadow bound flocks ai objinfo control pause terra objs water deform delonclick
  parts netloss killtest removetest hudupdate unitupdate netupdate forceclick numnanites gunify resetaudio
  commands)
# What each prints before its echo, the first and the second time.
declare -A first=([dis]="cog: " [dev]="Switch to Developer camera." [export]="Exported "
  [physics]="Physics Disabled" [colltest]="Collision test objects created" [qtree]="QuadTree Disabled"
  [flocks]="Flocks: False" [ai]="AI: False" [deform]="DeformClick: True" [forceclick]="ForceClick: True"
  [numnanites]="Total number of nanites: " [gunify]="IAmGun: True")
declare -A second=([dis]="cog: " [dev]="Switch to Developer camera." [export]="Exported "
  [physics]="Physics Enabled" [colltest]="Collision objects have already been allocated"
  [qtree]="QuadTree Enabled" [flocks]="Flocks: True" [ai]="AI: True" [deform]="DeformClick: False"
  [forceclick]="ForceClick: False" [numnanites]="Total number of nanites: " [gunify]="IAmGun: False")

intro_to_match menu1
if [ "$mode" = clear ]; then
  type_line clear
  f=$((f + 10))
  type_line restart
  f=$((f + 60))
  click left 1000 20
  f=$((f + 60))
  type_line exit
else
  expected=()
  for command in "${commands[@]}"; do
    type_line "$command"
    type_line "$command"
    [ -n "${first[$command]:-}" ] && expected+=("${first[$command]}")
    expected+=("=$command")
    [ -n "${second[$command]:-}" ] && expected+=("${second[$command]}")
    expected+=("=$command")
  done
  type_line xyzzy
  type_line export
  type_line restart
  f=$((f + 20))
  intro_to_match menu2
  capture before_move
  click right 700 300
  f=$((f + 100))
  capture after_move
  key Escape
  f=$((f + 30))
  capture in_game_menu
  type_line exit
fi
quit_after=$((f + 200))  # a safety net: "exit" ends the run long before

captured=$(IFS=,; echo "${captures[*]}")
ZAXEL_DIALOGS=stderr ZAXEL_FIXED_DT=0.05 ZAXEL_QUIT_AFTER=$quit_after ZAXEL_LOG="$game/run.log" \
  ZAXEL_INPUT_SCRIPT=input.script ZAXEL_CAPTURE="$game/capture" ZAXEL_CAPTURE_FRAMES="$captured" \
  ALSOFT_DRIVERS=null "$QV_BUILD/quorvane" 2> run.err
status=$?
[ $status -eq 0 ] || { tail -20 run.err >&2; fail "quorvane exited with $status"; }
if grep -qE "AddressSanitizer|LeakSanitizer|runtime error" run.err; then
  grep -E -A20 "AddressSanitizer|LeakSanitizer|runtime error" run.err | head -60 >&2
  fail "the sanitizers reported"
fi
# The lines, in this order: whole lines where marked with "=", else line
# starts (others may stand between them).
expect_sequence() {
  local line=0 want found
  for want in "$@"; do
    if [[ $want == =* ]]; then
      found=$(awk -v start="$line" -v want="${want:1}" 'NR > start && $0 == want { print NR; exit }' run.log)
    else
      found=$(awk -v start="$line" -v want="$want" 'NR > start && index($0, want) == 1 { print NR; exit }' run.log)
    fi
    [ -n "$found" ] || fail "'$want' not found after line $line of run.log"
    line=$found
  done
}

# "exit" ended it, not the safety net.
[ "$(grep -cx "exit" run.log)" -eq 1 ] || fail "no 'exit' was typed"
[ "$(grep -cx "Reading Genesis Stream" run.log)" -eq 2 ] || fail "the genesis stream was not read again"
! grep -q "Resource leak" run.log || fail "a resource leak was reported"
if [ "$mode" = clear ]; then
  expect_sequence "Level Loaded" "=clear" "=restart" "=Reading Genesis Stream" "=exit"
  echo "console (clear, restart): ok"
  exit 0
fi

expect_sequence "Level Loaded" "${expected[@]}" "=xyzzy" "Exported " "=export" "=restart" \
  "=Reading Genesis Stream" "=exit"
# "xyzzy" printed nothing but its echo: around it stand the last command's
# echo and the export's line (files loaded and cogs made aside).
grep -vE "^(Loading|Creating Cog)" run.log > filtered.log
before=$(grep -x -B1 "xyzzy" filtered.log | head -1)
after=$(grep -x -A1 "xyzzy" filtered.log | tail -1)
[ "$before" = commands ] && [[ $after == "Exported "* ]] || fail "around xyzzy: '$before', '$after'"

# One file per cog type and per component, each well formed.
cogs=$(grep -o "Exported [0-9]* cog types" run.log | tail -1 | grep -o "[0-9]*")
components=$(grep -o "and [0-9]* components" run.log | tail -1 | grep -o "[0-9]*")
[ "$(ls CogDefs | wc -l)" -eq "$cogs" ] || fail "CogDefs holds $(ls CogDefs | wc -l) files, not $cogs"
[ "$(ls CompDefs | wc -l)" -eq "$components" ] || fail "CompDefs holds $(ls CompDefs | wc -l) files, not $components"
[ -f CogDefs/DevController.xml ] && [ -f CompDefs/301.xml ] || fail "CogDefs or CompDefs is missing a file"
xmllint --noout CogDefs/*.xml CompDefs/*.xml || fail "an exported file is not well formed"

# The main menu again after the restart.
for frame in $menu1 $menu2 $before_move $after_move $in_game_menu; do
  [ -f "capture/frame_$frame.png" ] || fail "no capture of frame $frame"
done
error=$(compare -metric MAE -crop 320x350+352+148 "capture/frame_$menu1.png" "capture/frame_$menu2.png" null: 2>&1 |
  sed 's/.*(\(.*\))/\1/')
awk -v e="$error" 'BEGIN { exit !(e < 0.02) }' || fail "the main menu differs after the restart (error $error)"
# The queen has left the middle for the click. She is told from the ground
# by her green (the model and its selection highlight): green at least 0.3
# above the larger of red and blue, which the grass never reaches. The boxes
# lie in the world view, above the HUD (y < 530).
queen() {
  convert "capture/frame_$1.png" -crop "$2" +repage -fx 'g - max(r, b) > 0.3' -format '%[fx:mean]' info:
}
start_before=$(queen "$before_move" 100x100+462+334)
start_after=$(queen "$after_move" 100x100+462+334)
target_after=$(queen "$after_move" 140x140+600+230)
awk -v b="$start_before" -v a="$start_after" -v t="$target_after" \
  'BEGIN { exit !(b > 0.003 && a < b / 4 && t > 0.003) }' ||
  fail "the queen did not move (her share at the start $start_before then $start_after, near the click $target_after)"
# The in-game menu's buttons, blue over the green ground.
read -r red green blue < <(convert "capture/frame_$in_game_menu.png" -crop 230x35+398+283 +repage -scale 1x1! \
  -format '%[fx:r] %[fx:g] %[fx:b]' info:)
awk -v r="$red" -v g="$green" -v b="$blue" 'BEGIN { exit !(b > g && b > r) }' ||
  fail "no in-game menu after Escape (mean colour $red $green $blue)"
echo "console: ok"
