#!/usr/bin/env bash
# Fatal errors end the program with exit code 1 and the error box's texts on
# stderr, whether sound works (OpenAL's silent null device, where the sound
# layer's stream thread runs) or not (no device: sound disabled), and within
# a few seconds. The genesis faults come after the Network Controller is
# created. A start-up ZException and an effect that does not compile end
# the run with exit code 1 too, after an orderly shutdown.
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

# Sound and music files the game does without: a console line names the
# file, the next its fault, and the game goes on to its last frame. The
# first song of the music folder is the one the F6 key plays.
song=$(cd "$game/Music" && LC_ALL=C ls -1 | grep -i '\.mp3$' | head -n 1)
printf '5 key down F6\n6 key up F6\n' >"$work/play_song.txt"
cut_in_half() { head -c $(($(stat -c %s "$1") / 2)) "$1" >cut && mv cut "$1"; }
# The copy's music folder may be a link to the staged one: damage a copy.
own_music() { if [ -L Music ]; then cp -rL Music Music.own && rm Music && mv Music.own Music; fi; }
damage_oggdir() { rm SFX/Beep.ogg && mkdir SFX/Beep.ogg; }
# Cut after its headers: what is left would play as a shorter sound.
damage_oggcut() { cut_in_half "SFX/Ferolan Intro.ogg"; }
damage_mp3dir() { own_music && rm "Music/$song" && mkdir "Music/$song"; }
damage_mp3cut() { own_music && cut_in_half "Music/$song"; }

# run <case> <ALSOFT_DRIVERS> <expected exit code> <texts expected on stderr>...
# With frames=N the program quits after N frames; with input=FILE it plays
# that input script.
run() {
  local name=$1 drivers=$2 want=$3
  shift 3
  local dir="$work/$name.$drivers"
  mkdir "$dir" && cp -r "$game/." "$dir/"
  (cd "$dir" && "damage_$name")
  local start end code
  start=$(date +%s%N)
  (cd "$dir" && ALSOFT_DRIVERS=$drivers ZAXEL_DIALOGS=stderr ZAXEL_LOG="$dir/run.log" \
    ZAXEL_QUIT_AFTER=${frames:-} ZAXEL_INPUT_SCRIPT=${input:-} \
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
done

frames=20 run oggdir null 0
expect_in_order "$work/oggdir.null/run.log" "ERROR LOADING 2D SOUND - .//SFX//Beep.ogg" "Error loading file"
frames=20 run oggcut null 0
expect_in_order "$work/oggcut.null/run.log" "ERROR LOADING 2D SOUND - .//SFX//Ferolan Intro.ogg" "Error loading file"
frames=20 input="$work/play_song.txt" run mp3dir null 0
expect_in_order "$work/mp3dir.null/run.log" "ERROR LOADING Stream - Music/$song" "Error loading file"
frames=20 input="$work/play_song.txt" run mp3cut null 0
expect_in_order "$work/mp3cut.null/run.log" "ERROR LOADING Stream - Music/$song" "Error loading file"
echo "fatal_exits: ok"
