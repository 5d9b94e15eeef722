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

# run <case> <ALSOFT_DRIVERS> <expected exit code> <texts expected on stderr>...
run() {
  local name=$1 drivers=$2 want=$3
  shift 3
  local dir="$work/$name.$drivers"
  mkdir "$dir" && cp -r "$game/." "$dir/"
  (cd "$dir" && "damage_$name")
  local start end code
  start=$(date +%s%N)
  (cd "$dir" && ALSOFT_DRIVERS=$drivers ZAXEL_DIALOGS=stderr ZAXEL_LOG="$dir/run.log" \
    timeout -s KILL 20 "$QV_BUILD/quorvane" >"$dir/out.txt" 2>"$dir/err.txt")
  code=$?
  end=$(date +%s%N)
  local label="$name with ALSOFT_DRIVERS=$drivers"
  [ "$code" = "$want" ] || { cat "$dir/err.txt" >&2; fail "$label: exit code $code, not $want"; }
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
echo "fatal_exits: ok"
