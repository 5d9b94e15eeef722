#!/usr/bin/env bash
# Single-player matches of the real program played to their end on the
# fixed clock of 0.05 s a frame, each by its own input script: a click
# ends the intro, Single Player, the set-up's slots and arrows clicked,
# Start Game, the match, the ending's prompt, OK, the main menu again,
# Exit, exit code 0. One ending per run:
#   endings.sh timesup   the 5-minute limit at Ultra Fast, the bot idle
#   endings.sh won       the bot's lone queen beside the player's, attacked
#   endings.sh lost      the player's queen amid three bots, sent against one
# Captures stay in $QV_BUILD/artifacts/endings/<ending>/.
source "$(dirname "$0")/lib.sh"

ending=${1:?which ending}
game=$(make_game_copy)
trap 'rm -rf "$game"' EXIT
cd "$game"
keep="$QV_BUILD/artifacts/endings/$ending"
rm -rf "$keep"
mkdir -p "$keep"

# A click at the point: the pointer jumps there and moves a little, so the
# GUI sees it there, then the left (or the given) button goes down and up.
click() {
  local frame=$1 x=$2 y=$3 button=${4:-left} i
  echo "$frame moveto $x $y"
  for i in 1 2 3; do echo "$((frame + i)) move $((i % 2 ? 1 : -1)) 0"; done
  echo "$((frame + 5)) button down $button"
  echo "$((frame + 6)) button up $button"
}
# Screen points of the 1024 x 768 layouts.
single_player="512 284"
main_exit="512 452"
start_game="740 420"
prompt_ok="676 392"
slot_name() { echo "177 $((76 + $1 * 6144 / 100))"; }  # row 0 to 7
slot_queen() { echo "420 $((76 + $1 * 6144 / 100))"; }
map_up="724 40"
time_up="724 304"
speed_up="724 266"
res_down="760 342"
# On the test level the camera starts over the player's queen; the bot's
# queen and base stand here on the screen.
bot_queen="724 310"
bot_base="628 150"

# The set-up every run starts with: the intro ended by a click at frame 20,
# the main menu once its fade is over (frame 125), Single Player, the rows
# from the given one (the third by default) to the eighth closed (a bot's
# slot closes on a click): the bots of the rows above it are left.
setup_script() {
  echo "1 moveto 1000 20"
  echo "20 button down left"
  echo "21 button up left"
  click 130 $single_player
  local frame=150 row
  for ((row = ${1:-2}; row <= 7; row++)); do
    click $frame $(slot_name $row)
    frame=$((frame + 10))
  done
}

# A test level on LevelTwo's terrain: the given start places (x z pairs),
# no resource spawners. It replaces the second level of the set-up's list,
# so one click on the map's up arrow chooses it.
test_level() {
  {
    sed '/<list name="mStartNodes"/,$d' Data/LevelTwo.xml
    echo "    <list name=\"mStartNodes\" size=\"$(($# / 2))\" type=\"vector\">"
    while [ $# -gt 0 ]; do
      echo "      <vector><real name=\"x\">$1</real><real name=\"y\">0</real><real name=\"z\">$2</real></vector>"
      shift 2
    done
    echo '    </list>'
    echo '    <list name="mBaseNodes" size="0" type="vector"></list>'
    echo '    <list name="mCreepNodes" size="0" type="vector"></list>'
    echo '    <list name="mResSpawnNodes" size="0" type="vector"></list>'
    echo '  </cog>'
    echo '</Stream>'
  } > Data/Ending.xml
  sed -i 's|<string>Data/Crater.xml</string>|<string>Data/Ending.xml</string>|' Config/Logic.xml
}

# The set-up of a match on the test level: Ultra Fast, no resources at the
# start, the queens of the player and of the bots in the rows after it
# stepped by clicks on their icons (from random: 1 aggressive, 2 defensive,
# 3 intelligent), one count a row; Start Game at frame 360 (14 clicks at
# most fit before it); the level is loaded a few frames later.
duel_setup() {
  local frame=220 row=0 clicks i
  click $frame $map_up
  frame=$((frame + 10))
  for i in 1 2; do click $frame $speed_up; frame=$((frame + 10)); done
  for i in 1 2 3 4 5; do click $frame $res_down; frame=$((frame + 10)); done
  for clicks in "$@"; do
    for ((i = 0; i < clicks; i++)); do click $frame $(slot_queen $row); frame=$((frame + 10)); done
    row=$((row + 1))
  done
  [ "$frame" -le 360 ] || fail "the set-up's clicks run past Start Game"
  click 360 $start_game
}

# The lost match's level and set-up: the player's intelligent queen amid
# three bots, each with an aggressive queen, whose starts lie round hers
# nearer to her than to each other. Its orders count from the level's
# load: the player's queen right-clicks the first bot's.
lost_starts="150 150 210 170 103 192 137 88"
lost_setup() { duel_setup 3 1 1 1; }
lost_orders() {
  local frame
  for ((frame = 10; frame < 190; frame += 20)); do click $frame $bot_queen right; done
}

# Until a match ends its frame is not known: from the given frame on, every
# 50 frames the screen is captured (f + 4), OK clicked (down at f + 5), the
# screen captured again (f + 25) and Exit clicked. Before the prompt the
# clicks fall on the ground (a left click there drops the selection, so the
# orders come before the first cycle); the first OK after it returns to the
# main menu, and that cycle's Exit ends the run. The last cycle's captures
# are the prompt and the main menu.
answer_cycles() {
  local frame
  for ((frame = $1; frame < $2; frame += 50)); do
    click $frame $prompt_ok
    click $((frame + 30)) $main_exit
  done
}
cycle_captures() {
  local frame
  for ((frame = $1; frame < $2; frame += 50)); do printf ',%d,%d' $((frame + 4)) $((frame + 25)); done
}

# The lines no run of this test may log.
check_log() {
  local bad
  for bad in "Resource leak" "Bad ZMF" "Error Opening" "Failed to Load" "Network call refused"; do
    ! grep -qF "$bad" run.log run.err || { grep -F "$bad" run.log run.err >&2; fail "'$bad' was logged"; }
  done
}

# The mean difference per channel, 0 to 255, of two images' regions.
region_difference() {
  local a=$1 b=$2 geometry=$3
  convert "$a" -crop "$geometry" +repage ra.png
  convert "$b" -crop "$geometry" +repage rb.png
  compare -metric MAE ra.png rb.png null: 2>&1 | sed 's/ .*//' | awk '{ printf "%d", $1 / 257 }'
}

case $ending in
  timesup)
    # Only the clock may end this match: the bot stands still.
    sed -i 's|<bool name="RunBots">true</bool>|<bool name="RunBots">false</bool>|' Config/AI.xml
    menu_frame=125 setup_frame=255 prompt_frame=1840 ok_frame=1850 back_frame=1880 exit_frame=1890 last=1990 cycles=
    {
      setup_script
      click 220 $time_up   # None -> 5 Minutes
      click 230 $speed_up  # Normal -> Fast
      click 240 $speed_up  # Fast -> Ultra Fast
      click 260 $start_game
      # 300 game seconds at four times the clock: 1500 frames of match.
      click $ok_frame $prompt_ok
      click $exit_frame $main_exit
    } > ui.script
    expected="Prompt: Times Up!"
    ;;
  won)
    # This run shows the intro first: the full-screen picture, then the
    # flock's logo; a click then ends it and the run goes on as the others.
    intro=430
    # The bot's intelligent queen beside the player's aggressive one. The
    # player right-clicks her (an attack); once she is dead her base builds
    # an emergency queen and is unprotected while it does, and the player's
    # right-clicks go to the base.
    test_level 120 120 180 140
    {
      setup_script
      duel_setup 1 3
      for ((frame = 380; frame < 460; frame += 20)); do click $frame $bot_queen right; done
      for ((frame = 460; frame < 880; frame += 15)); do click $frame $bot_base right; done
      answer_cycles 900 2500
    } > ui.script
    menu_frame=125 setup_frame=358 last=2600 cycles="$(cycle_captures 900 2500)"
    expected="Prompt: You have Won!"
    ;;
  lost)
    # The player's queen sent against a stronger force that stands round
    # her start: she dies, and her base, open to attack while it builds the
    # emergency queen, falls to it. When that happens varies from run to
    # run, so from the level's load on every step waits for its console
    # line instead of a frame.
    test_level $lost_starts
    {
      setup_script 4
      lost_setup
      echo "370 wait Level Loaded"
      lost_orders
      echo "1 wait Prompt: You have Lost!"
      echo "4 capture prompt"
      click 5 $prompt_ok
      echo "25 capture main_menu"
      click 30 $main_exit
      echo "200 capture after_exit"
    } > ui.script
    # The limit, never reached when the match ends, leaves it 900 game
    # seconds after the load.
    menu_frame=125 setup_frame=358 last=5200 cycles=
    expected="Prompt: You have Lost!"
    ;;
  *) fail "unknown ending $ending" ;;
esac

# A run with the intro plays it in a first stage of the script (the wait
# is met at once: the picture is up from the start), and every frame after
# it moves on by the intro's length.
if [ -n "${intro:-}" ]; then
  {
    echo "1 moveto 1000 20"
    echo "150 capture intro_picture"
    echo "420 capture intro_logo"
    echo "$intro wait Loading Texture Textures/FL512.png"
    cat ui.script
  } > staged.script
  mv staged.script ui.script
  shift_frames() { local f out=; for f in ${1//,/ }; do out+=",$((f + intro))"; done; echo "$out"; }
  menu_frame=$((menu_frame + intro)) setup_frame=$((setup_frame + intro)) last=$((last + intro))
  cycles=$(shift_frames "$cycles")
fi
frames="$menu_frame,$setup_frame${prompt_frame:+,$prompt_frame,$back_frame}$cycles,$((last - 10))"
ZAXEL_DIALOGS=stderr ZAXEL_FIXED_DT=0.05 ZAXEL_QUIT_AFTER=$last ZAXEL_LOG="$game/run.log" \
  ZAXEL_INPUT_SCRIPT=ui.script ZAXEL_CAPTURE="$game/capture" ZAXEL_CAPTURE_FRAMES=$frames \
  ALSOFT_DRIVERS=null "$QV_BUILD/quorvane" 2> run.err || { tail -n 20 run.err >&2; fail "quorvane exited with $?"; }
cp capture/*.png run.log ui.script "$keep/" 2>/dev/null

check_log
expect_in_order run.log "Loading Level" "Level Loaded" "$expected" "Destroying All Cogs" "Shutting Down Zaxels"
for other in "Prompt: Times Up!" "Prompt: You have Won!" "Prompt: You have Lost!"; do
  [ "$other" = "$expected" ] && continue
  ! grep -qF "$other" run.log || fail "'$other' was shown too"
done
# The captures of the prompt and of the main menu after its OK: named by
# the script where it waits for the prompt, else found among the frames.
if [ "$ending" = lost ]; then
  prompt_png=capture/prompt.png back_png=capture/main_menu.png
  [ ! -e capture/after_exit.png ] || fail "Exit did not end the run"
else
  if [ -n "$cycles" ]; then
    back_frame=$(ls capture | sed -n 's/^frame_\([0-9]*\)\.png$/\1/p' | sort -n | awk -v c="$cycles" '
      BEGIN { n = split(substr(c, 2), list, ","); for (i = 2; i <= n; i += 2) late[list[i]] = 1 }
      $1 in late { last = $1 } END { print last }')
    [ -n "$back_frame" ] || fail "no answer cycle was captured"
    prompt_frame=$((back_frame - 21))
  fi
  prompt_png=capture/frame_$prompt_frame.png back_png=capture/frame_$back_frame.png
  [ ! -e "capture/frame_$((last - 10)).png" ] || fail "Exit did not end the run"
fi
for png in capture/frame_$menu_frame.png capture/frame_$setup_frame.png $prompt_png $back_png; do
  [ -f "$png" ] || fail "no capture $png"
done

# The prompt shows over the match, the main menu after OK is the one the
# intro ended with.
# Options and Exit (Single Player stays lit as the button last pressed).
buttons=236x96+394+376
prompt_region=540x110+242+332
[ "$(region_difference $prompt_png capture/frame_$setup_frame.png $prompt_region)" -gt 20 ] ||
  fail "no prompt in $prompt_png"
d=$(region_difference $back_png capture/frame_$menu_frame.png $buttons)
[ "$d" -le 12 ] || fail "OK did not return to the main menu (difference $d)"
if [ -n "${intro:-}" ]; then
  # The picture over the whole screen, then the logo: its ring, 167 to 204
  # pixels round the centre, brighter than the main menu's scene on both
  # sides of the menu (which hides the rest of it).
  for name in intro_picture intro_logo; do [ -f capture/$name.png ] || fail "no capture $name"; done
  convert Textures/FL512.png -resize '1024x768!' picture.png
  error=$(compare -metric MAE capture/intro_picture.png picture.png null: 2>&1 | sed 's/.*(\(.*\))/\1/')
  awk -v e="$error" 'BEGIN { exit !(e < 0.05) }' || fail "the intro's first capture is not the picture (error $error)"
  for side in 56x200+298+284 56x200+670+284; do
    convert capture/intro_logo.png -crop $side +repage logo.png
    convert capture/frame_$menu_frame.png -crop $side +repage scene.png
    ring=$(convert logo.png scene.png -fx "(u.intensity - v.intensity) > 0.1" -format '%[fx:round(mean*w*h)]' info:)
    [ "$ring" -gt 40 ] || fail "no logo in the intro's second capture ($ring pixels brighter at $side)"
  done
fi
echo "endings $ending: ok"
