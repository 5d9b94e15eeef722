#!/usr/bin/env bash
# The real program reads the four queen files as a genesis stream: every
# model, animation, material, particle file, sound and mesh they name
# loads, and the run ends cleanly. (Cogs a genesis stream makes never hear
# "Create"; this checks the data, not the play.)
source "$(dirname "$0")/lib.sh"

game=$(make_game_copy)
trap 'rm -rf "$game"' EXIT
cd "$game"

cat > Config/genesis.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Stream xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:noNamespaceSchemaLocation="MetaData\XMLStream.xsd">
  <arcfile>Data/NetController.xml</arcfile>
  <arcfile>Data/InputController.xml</arcfile>
  <arcfile>Data/BaseQueen.xml</arcfile>
  <arcfile>Data/QueenAgr.xml</arcfile>
  <arcfile>Data/QueenDef.xml</arcfile>
  <arcfile>Data/QueenInt.xml</arcfile>
</Stream>
XML

ALSOFT_DRIVERS=null ZAXEL_DIALOGS=stderr ZAXEL_QUIT_AFTER=120 ZAXEL_FIXED_DT=0.016666667 ZAXEL_LOG="$game/run.log" \
  "$QV_BUILD/quorvane" 2> run.err || { cat run.err >&2; fail "quorvane exited with $?"; }
expect_in_order run.log "Reading Genesis Stream" "Starting Core Engine Loop"
count=$(grep -cx "Creating Cog Queen" run.log)
[ "$count" -eq 4 ] || fail "expected 4 queens created, saw $count"
for bad in "Bad ZMF" "Error Opening" "Fatal" "Fx Compile Error"; do
  ! grep -qF "$bad" run.log run.err || { grep -F "$bad" run.log run.err >&2; fail "'$bad' was reported"; }
done
echo "queens: ok"
