#!/usr/bin/env bash
# Fatal errors end the program with exit code 1 and the error box's texts on
# stderr, whether sound works (OpenAL's silent null device, where the sound
# layer's stream thread runs) or not (no device: sound disabled), and within
# a few seconds. The genesis faults come after the Network Controller is
# created. A start-up ZException and an effect that does not compile end
# the run with exit code 1 too, after an orderly shutdown. A damage the game
# can go on with gives a console line, and the game plays its frames. No
# damage ends the program by an uncaught exception.
source "$(dirname "$0")/lib.sh"

game=$(make_game_copy)
trap 'rm -rf "$game" "$work"' EXIT
work=$(mktemp -d "${TMPDIR:-/tmp}/qv_fatal.XXXXXX")

# Each case damages a fresh copy of the game folder.
damage_ball() { printf '\x0c' | dd of=Models/Ball.ZMF bs=1 seek=0 conv=notrunc status=none; }
damage_physics() {
  head -c $(($(stat -c %s Config/Physics.xml) / 2)) Config/Physics.xml >cut && mv cut Config/Physics.xml
}
damage_genesis() {
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<Stream>\n  <arcfile>Data/NetController.xml</arcfile>\n  <cog CogID="Tar' \
    >Config/genesis.xml
}
damage_cog() {
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<Stream>\n  <arcfile>Data/NetController.xml</arcfile>\n  <cog CogID="NoSuchCog"></cog>\n</Stream>\n' \
    >Config/genesis.xml
}
# Exclusive and in the background is a mode the mouse does not offer: the IO
# module's start raises a ZException.
damage_io() {
  sed -i 's|"MouseForeground">true<|"MouseForeground">false<|; s|"MouseExclusive">false<|"MouseExclusive">true<|' \
    Config/IOConfig.xml
}

damage_spec() {
  head -c $(($(stat -c %s Effects/Spec.fx) / 2)) Effects/Spec.fx >cut && mv cut Effects/Spec.fx
}

# Values that do not fit their setting. A value that is not a number of its
# type keeps the setting's value (a console line); a resolution no back
# buffer can have ends the start.
set_width() { sed -i "s|\"ResolutionWidth\">1024<|\"ResolutionWidth\">$1<|" Config/Graphics.xml; }
damage_width_minus() { set_width -1; }
damage_width_zero() { set_width 0; }
damage_width_huge() { set_width 16385; }
damage_width_1e999() { set_width 1e999; }
# expect_width_kept <run> <text>: the width kept its value before reading,
# 1024, and the game played at 1024 x 768 (a run of width_frames frames).
width_frames=3
expect_width_kept() {
  expect_contains "$work/$1/run.log" "Config/Graphics.xml: ResolutionWidth '$2' is not a uint; kept 1024"
  local size
  size=$(identify -format '%wx%h' "$work/$1/capture/frame_$width_frames.png") || fail "$1: no capture"
  [ "$size" = 1024x768 ] || fail "$1: a $size back buffer"
}

# run <case> <ALSOFT_DRIVERS> <expected exit code> <texts expected on stderr>...
# With QUIT_AFTER=N set for the call, the game is to go on: it quits after
# N frames, and its frame N is captured as capture/frame_N.png.
run() {
  local name=$1 drivers=$2 want=$3
  shift 3
  local dir="$work/$name.$drivers"
  mkdir "$dir" && cp -r "$game/." "$dir/"
  (cd "$dir" && "damage_$name")
  local frames=()
  if [ -n "${QUIT_AFTER:-}" ]; then
    frames=(ZAXEL_QUIT_AFTER="$QUIT_AFTER" ZAXEL_CAPTURE="$dir/capture" ZAXEL_CAPTURE_FRAMES="$QUIT_AFTER")
  fi
  local start end code
  start=$(date +%s%N)
  (cd "$dir" && env ALSOFT_DRIVERS="$drivers" ZAXEL_DIALOGS=stderr ZAXEL_LOG="$dir/run.log" "${frames[@]}" \
    timeout -s KILL 20 "$QV_BUILD/quorvane" >"$dir/out.txt" 2>"$dir/err.txt")
  code=$?
  end=$(date +%s%N)
  local label="$name with ALSOFT_DRIVERS=$drivers"
  [ "$code" = "$want" ] || { cat "$dir/err.txt" >&2; fail "$label: exit code $code, not $want"; }
  if grep -q "terminate called" "$dir/err.txt"; then fail "$label: an uncaught exception"; fi
  # A hung join is what this catches (a clean exit takes well under a second);
  # the bound leaves room for a machine busy with other builds.
  local ms=$(((end - start) / 1000000))
  [ "$ms" -lt 15000 ] || fail "$label: took $ms ms"
  local text
  for text in "$@"; do expect_contains "$dir/err.txt" "$text"; done
  # Which sound the run had: the two runs of a case must differ in it.
  if [ "$drivers" = null ]; then
    expect_contains "$dir/run.log" "Audio Active"
    if grep -q "Sound Disabled" "$dir/run.log"; then fail "$label: sound was disabled"; fi
  else
    expect_contains "$dir/run.log" "Error Initializing FMOD, Sound Disabled."
  fi
  echo "$label: exit $code in $ms ms"
}

for drivers in null none; do
  run ball $drivers 1 "c.Mark == chunktype" "ZMLoader Line Number 52" "Not Valid Chunk Type"
  run physics $drivers 1 "XML File ended before its closing Stream tag" "In file Config/Physics.xml"
  run genesis $drivers 1 "XML File ended before its closing Stream tag" "In file Config/genesis.xml"
  expect_in_order "$work/genesis.$drivers/run.log" "Network Active" "Creating Cog NetController"
  run cog $drivers 1 "item != creatorMap.end()" "Cog NoSuchCog not found"
  expect_in_order "$work/cog.$drivers/run.log" "Network Active" "Creating Cog NetController"
  run io $drivers 1 "Loading Error in IO Zaxel" "Failed to Set Mouse Cooperative Level"
  expect_contains "$work/io.$drivers/run.log" "Shutting Down Zaxels"
  run spec $drivers 1 "Fx Compile Error" "Effects/Spec.fx"
  expect_contains "$work/spec.$drivers/run.log" "Shutting Down Zaxels"

  QUIT_AFTER=$width_frames run width_minus $drivers 0
  expect_width_kept width_minus.$drivers -1
  QUIT_AFTER=$width_frames run width_1e999 $drivers 0
  expect_width_kept width_1e999.$drivers 1e999
  run width_zero $drivers 1 "Loading Error in Graphics Zaxel" \
    "ResolutionWidth 0 is not between 1 and 16384" "In file Config/Graphics.xml"
  expect_contains "$work/width_zero.$drivers/run.log" "Shutting Down Zaxels"
  run width_huge $drivers 1 "Loading Error in Graphics Zaxel" \
    "ResolutionWidth 16385 is not between 1 and 16384" "In file Config/Graphics.xml"
done
echo "fatal_exits: ok"
