#!/usr/bin/env bash
# The selection as the player sees it, driven the way a person drives it:
# the real program's window gets real key presses and clicks from xdotool
# and the screen is taken with import. The set-up is that of input.sh
# (single player, no bot thinks, F11 "SinglePlayer" and F12 "StartGame").
#
# Every pair of screens compared is taken in one run with the game paused
# (the developer console's "pause", typed into the window): the one with the
# selection, then one after a click into the nothing beside the level has
# dropped it. Nothing moves between the two, so whatever differs is the
# highlight. The right click's walk runs unpaused.
#
# Each step waits for a console line: a click is followed by a word typed
# into the console that does nothing but echo, and the step goes on once
# the echo is in the log (the events are handled in order, so the click has
# been too). The 10 s after the right click are counted in frames on the
# fixed clock, by the program's own captures of every 60th frame.
#
# The captures and the program's log stay in $QV_ARTIFACTS (default: the
# build's artifacts).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/input_lib.sh"

artifacts=${QV_ARTIFACTS:-$QV_BUILD/artifacts/input_xdotool}
rm -rf "$artifacts"
mkdir -p "$artifacts"
game=$(make_game_copy)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  # the program's log beside the screens: the lines typed show what the
  # keys became
  cp "$game/run.log" "$artifacts/" 2>/dev/null
  [ -n "${QV_KEEP:-}" ] || rm -rf "$game"
}
trap cleanup EXIT
cd "$game"
prepare_input_game

log="$game/run.log"
clock="$game/clock"
mkdir -p "$clock"
frames=$(seq -s, 60 60 60000)
ZAXEL_DIALOGS=stderr ZAXEL_FIXED_DT=0.016666666666666666 ZAXEL_QUIT_AFTER=60000 ZAXEL_LOG="$log" \
  ZAXEL_CAPTURE="$clock" ZAXEL_CAPTURE_FRAMES="$frames" ALSOFT_DRIVERS=null \
  "$QV_BUILD/quorvane" > run.out 2> run.err &
pid=$!

# wait_log HOW TEXT SECONDS: a log line after the lines already seen
# ($seen) that starts with TEXT (HOW "prefix") or is TEXT itself (HOW
# "exact": a line typed twice into one console line, say "pausepause", is
# no echo). The line found becomes the last one seen.
seen=0
wait_log() {
  local how=$1 want=$2 limit=$3 found i
  for ((i = 0; i < limit * 10; i++)); do
    kill -0 "$pid" 2>/dev/null || fail "quorvane ended while waiting for '$want'"
    if [ -f "$log" ]; then
      found=$(awk -v start="$seen" -v want="$want" -v how="$how" \
        'NR > start && (how == "exact" ? $0 == want : index($0, want) == 1) { print NR; exit }' "$log")
      if [ -n "$found" ]; then
        seen=$found
        return 0
      fi
    fi
    sleep 0.1
  done
  return 1
}
# wait_line TEXT [SECONDS]: a log line starting with TEXT.
wait_line() { wait_log prefix "$1" "${2:-60}"; }

# The frame the program has reached, to the last 60.
frame_now() {
  local last
  last=$(ls "$clock" | sed -n 's/^frame_\([0-9]*\)\.png$/\1/p' | sort -n | tail -1)
  echo "${last:-0}"
}
wait_frame() {
  local i
  for ((i = 0; i < 3000; i++)); do
    kill -0 "$pid" 2>/dev/null || fail "quorvane ended while waiting for frame $1"
    [ "$(frame_now)" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "frame $1 never came"
}

wait_line "Starting Core Engine Loop" || fail "the program never started its loop"
window=$(xdotool search --sync --onlyvisible --pid "$pid" --name Quorvane 2>/dev/null | head -1)
[ -n "$window" ] || fail "no window of the program"
xdotool windowfocus --sync "$window"

# Presses held for a third of a second: the game reads the devices once a
# frame, and a press and release inside one frame (a slow one, on a loaded
# machine) would pass unseen.
press() {
  xdotool keydown "$1"
  sleep 0.35
  xdotool keyup "$1"
  sleep 0.2
}
# The game's clicks act on the cursor of the frame before (the named
# function runs before the cursor is read), so a move and a press that fall
# into one slow frame would click where the cursor was. A click on a new
# spot therefore moves there first and waits for a console line, which a
# later frame has run; aim_seen says a frame has seen the last move.
aim_at=
aim_seen=0
aim() {
  xdotool mousemove --window "$window" "$1" "$2"
  aim_at="$1 $2"
  aim_seen=0
}
button() {
  xdotool mousedown "$1"
  sleep 0.35
  xdotool mouseup "$1"
}
click() {  # button x y
  if [ "$aim_at" != "$2 $3" ] || [ "$aim_seen" = 0 ]; then
    aim "$2" "$3"
    sync_point
  fi
  button "$1"
}
# The console opens in the frame that reads the Return, after that frame's
# text was taken: a letter pressed and let go within that slow frame is read
# before anything types, and lost. Hence a second between them.
type_line() {
  press Return
  sleep 1
  type_word "$1"
}
type_word() {
  local i
  for ((i = 0; i < ${#1}; i++)); do press "${1:$i:1}"; done
  press Return
}
# wait_echo LINE SECONDS: a log line that is LINE itself.
wait_echo() { wait_log exact "$1" "$2"; }
# console_line WORD: Return, the word, Return; then its echo. A slow frame
# on a loaded display can drop a key: the line then ran misspelt (the
# console is shut) or its first Return was lost (the last one opened the
# console). Either way typing the word and Return again, once or twice,
# runs it: on an open console the line runs, on a shut one the Return opens
# it. The letters typed to a shut console reach the game, whose Attack key
# (the "a" of "pause") arms an order: Delete, which the open console
# ignores, drops it once the line has run.
console_line() {
  local try
  type_line "$1"
  if ! wait_echo "$1" 20; then
    for try in 1 2 3 4 5 6; do
      [ "$try" = 6 ] && fail "no echo of '$1'"
      type_word "$1"
      wait_echo "$1" 20 && break
    done
    press Delete
  fi
  aim_seen=1
}
# "exit" ends the program as it echoes, so its end is awaited instead.
console_exit() {
  local try i
  type_line exit
  for try in 1 2 3 4 5 6; do
    for ((i = 0; i < 200; i++)); do
      kill -0 "$pid" 2>/dev/null || return 0
      sleep 0.1
    done
    type_word exit
  done
  fail "quorvane did not end on 'exit'"
}
# A word no command knows: only its echo comes back. No letter follows
# itself (the same key twice within a frame would read as one press), and
# none is a game key (M, A, S, G, R, F, D, K order the queen), so a word
# typed while the console is shut does nothing to the world.
marks=0
sync_point() {
  # (a word comes round again after 14: only echoes after the last one
  # seen count)
  local letters=bchijlpquvwxyz
  console_line "note${letters:$((marks % 14)):1}"
  marks=$((marks + 1))
  # a few frames drawn with what the events did
  sleep 0.5
}
shoot() { import -window root "$artifacts/$1.png"; }

# The intro goes on a click, then the two keys; the menus may take a while
# to come in, so this is tried until the level loads.
for attempt in 1 2 3 4 5 6; do
  aim 512 384
  sleep 1
  button 1
  sleep 2
  press F11
  sleep 1
  press F12
  wait_line "Level Loaded" 30 && break
  [ "$attempt" = 6 ] && fail "the level never loaded"
done
# The match opens with its intro, during which the keys are the intro's;
# the console of the loading slides away on the wall clock meanwhile.
wait_frame $(($(frame_now) + 480))
sleep 2
sync_point

# pair NAME: the screen as it is, then the same without the selection.
pair() {
  shoot "$1_with"
  click 1 20 300
  sync_point
  shoot "$1_without"
}

console_line pause
sleep 0.5
shoot still_a
sync_point
shoot still_b
check_no_highlight "the paused world between two screens" "$artifacts/still_a.png" "$artifacts/still_b.png"

pair start
check_highlight "at the start" "$artifacts/start_with.png" "$artifacts/start_without.png" 480 352 64

# The selection back (the queen), then a left click on empty ground.
click 1 512 384
sync_point
click 1 20 300
sync_point
pair ground
check_no_highlight "after a click on empty ground" "$artifacts/ground_with.png" "$artifacts/ground_without.png"

click 1 512 384
sync_point
pair queen
check_highlight "after a click on the queen" "$artifacts/queen_with.png" "$artifacts/queen_without.png" 480 352 64

# Selected again, the world thawed, the right click, 10 s of the fixed clock.
click 1 512 384
sync_point
aim 700 450
console_line pause
click 3 700 450
sync_point
start=$(frame_now)
wait_frame $((start + 660))
console_line pause
sleep 0.5
pair walk
check_highlight "10 s after the right click" "$artifacts/walk_with.png" "$artifacts/walk_without.png" 620 370 160

console_exit
wait "$pid"
status=$?
pid=
[ "$status" = 0 ] || fail "quorvane exited with $status"
echo "input_xdotool: ok"
