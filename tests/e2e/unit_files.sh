#!/usr/bin/env bash
# The real program reads the cog files of the base, the resource, the
# resource spawner, the creep spawn and the base point from its genesis
# stream and runs 120 frames with them: every model, material, animation,
# particle file and sound they name is there and loads.
source "$(dirname "$0")/lib.sh"

game=$(make_game_copy)
trap 'rm -rf "$game"' EXIT
cd "$game"

cat >Config/genesis.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Stream>
  <arcfile>Data/NetController.xml</arcfile>
  <arcfile>Data/InputController.xml</arcfile>
  <arcfile>Data/BaseBase.xml</arcfile>
  <arcfile>Data/RockRez.xml</arcfile>
  <arcfile>Data/ResSpawner.xml</arcfile>
  <arcfile>Data/CreepSpawn.xml</arcfile>
  <arcfile>Data/BasePoint.xml</arcfile>
</Stream>
XML

code=0
ZAXEL_DIALOGS=stderr ZAXEL_QUIT_AFTER=120 ZAXEL_FIXED_DT=0.05 ALSOFT_DRIVERS=null ZAXEL_LOG="$game/run.log" \
  "$QV_BUILD/quorvane" 2>run.err || code=$?
[ "$code" -eq 0 ] || { cat run.err >&2; fail "quorvane exited with $code"; }
expect_in_order run.log "Creating Cog Base" "Creating Cog Resource" "Creating Cog ResSpawner" \
  "Creating Cog CreepSpawn" "Creating Cog BasePoint" "Starting Core Engine Loop"
for text in "Bad ZMF" "Error Opening" "Invalid Animation Index" "Bad Index on"; do
  ! grep -qF "$text" run.log run.err || fail "'$text' reported"
done
! grep -qiE "expression|assert" run.err || { cat run.err >&2; fail "a fatal box was shown"; }
echo "unit_files: ok"
