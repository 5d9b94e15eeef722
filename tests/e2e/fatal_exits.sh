#!/usr/bin/env bash
# Fatal errors end the program with exit code 1 and the error box's texts on
# stderr, whether sound works (OpenAL's silent null device, where the sound
# layer's stream thread runs) or not (no device: sound disabled), and within
# a few seconds. The genesis faults come after the Network Controller is
# created. A start-up ZException and an effect that does not compile end
# the run with exit code 1 too, after an orderly shutdown. Damaged data
# files never end the program by a signal: one the start cannot do without
# ends it with exit code 1 and a message naming the file, one the game can
# do without gives a console line naming it, and the game goes on. A value
# that is not a number of its setting's type is kept with a console line; a
# resolution no back buffer can have ends the start.
source "$(dirname "$0")/lib.sh"

game=$(make_game_copy)
trap 'rm -rf "$game" "$work"' EXIT
work=$(mktemp -d "${TMPDIR:-/tmp}/qv_fatal.XXXXXX")

# Each case damages a fresh copy of the game folder.
damage_ball() { printf '\x0c' | dd of=Models/Ball.ZMF bs=1 seek=0 conv=notrunc status=none; }
folder_in_place() { rm -f "$1" && mkdir "$1"; }
cut_in_half() { head -c $(($(stat -c %s "$1") / 2)) "$1" >cut && mv cut "$1"; }
zero_out() { head -c "$(stat -c %s "$1")" /dev/zero >zeroed && mv zeroed "$1"; }

damage_physics() { cut_in_half Config/Physics.xml; }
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

damage_effect_cut() { cut_in_half Effects/Spec.fx; }

# [QUIT_AFTER=N] [FIXED_DT=S] run <case> <ALSOFT_DRIVERS> <expected exit code> <texts>...
# Each text is expected on stderr, or with the prefix "log:" in the console
# log. QUIT_AFTER and FIXED_DT become ZAXEL_QUIT_AFTER and ZAXEL_FIXED_DT
# (frame QUIT_AFTER is captured as capture/frame_N.png); a case whose damage
# writes input.script plays it.
run() {
  local name=$1 drivers=$2 want=$3
  shift 3
  local dir="$work/$name.$drivers"
  mkdir "$dir" && cp -r "$game/." "$dir/"
  (cd "$dir" && "damage_$name")
  local script=
  [ -f "$dir/input.script" ] && script="$dir/input.script"
  local start end code
  start=$(date +%s%N)
  (cd "$dir" && ALSOFT_DRIVERS=$drivers ZAXEL_DIALOGS=stderr ZAXEL_LOG="$dir/run.log" \
    ZAXEL_QUIT_AFTER=${QUIT_AFTER:-} ZAXEL_FIXED_DT=${FIXED_DT:-} ZAXEL_INPUT_SCRIPT=$script \
    ZAXEL_CAPTURE="$dir/capture" ZAXEL_CAPTURE_FRAMES=${QUIT_AFTER:-} \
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
  for text in "$@"; do
    case $text in
      log:*) expect_contains "$dir/run.log" "${text#log:}" ;;
      *) expect_contains "$dir/err.txt" "$text" ;;
    esac
  done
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
  run effect_cut $drivers 1 "Fx Compile Error" "Effects/Spec.fx"
  expect_contains "$work/effect_cut.$drivers/run.log" "Shutting Down Zaxels"
done

# ---- damaged data files ----
# F11 ("SinglePlayer") and F12 ("StartGame") pressed in the first frames:
# the level is loaded in frame 5.
key_binding() {
  echo "<Key><bool name=\"SignalPress\">true</bool><bool name=\"SignalRelease\">false</bool><string name=\"CommandName\">$1</string><string name=\"ButtonName\">$2</string></Key>"
}
start_level() {
  sed -i "s|<string name=\"CommandList\"></string>|<string name=\"CommandList\">Game</string>|; s|<set name=\"Keys\" size=\"31\">|<set name=\"Keys\" size=\"33\">$(key_binding SinglePlayer F11)$(key_binding StartGame F12)|" \
    Controls.xml
  grep -q 'size="33"' Controls.xml || fail "Controls.xml: the keys were not added"
  printf '2 key down F11\n3 key up F11\n4 key down F12\n5 key up F12\n' >input.script
}
damage_zmf_folder() { folder_in_place Models/Ball.ZMF; }
damage_zmf_cut() { cut_in_half Models/Ball.ZMF; }
damage_zmf_zeroed() { zero_out Models/Ball.ZMF; }
damage_png_folder() { folder_in_place Textures/Icons.png; }
damage_png_cut() { cut_in_half Textures/Icons.png; }
damage_bmp_folder() { folder_in_place Textures/Terrain/Dirt.bmp && start_level; }
damage_heightmap_cut() { cut_in_half Textures/Terrain/LevelTwo.bmp && start_level; }
damage_tile_cut() { cut_in_half Textures/Terrain/Grass.bmp && start_level; }
damage_xml_folder() { folder_in_place Config/Physics.xml; }
damage_fx_folder() { folder_in_place Effects/Spec.fx; }
damage_fx_missing() { sed -i 's|<string name="FileName">Effects/Spec.fx</string>|<string name="FileName">Effects/Nope.fx</string>|' Config/Methods.xml; }
damage_dds_folder() { folder_in_place Textures/uffizi_cross.dds; }
damage_dds_cut() { cut_in_half Textures/uffizi_cross.dds; }
# The intro forms its first logo on this mesh after 15 s of game time.
damage_zm_folder() { folder_in_place DmMeshes/FerolanLogo.ZM; }
damage_zm_cut() { cut_in_half DmMeshes/FerolanLogo.ZM; }
damage_zm_zeroed() { zero_out DmMeshes/FerolanLogo.ZM; }
damage_arcfile_empty() {
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<Stream>\n  <arcfile>Data/NetController.xml</arcfile>\n  <arcfile></arcfile>\n</Stream>\n' \
    >Config/genesis.xml
}

# Files the start cannot do without: exit code 1 and the file named. The
# frame count ends a run that would go on instead.
QUIT_AFTER=3 run zmf_folder none 1 "Could not Find Model File Models/Ball.ZMF" "log:Models/Ball.ZMF: is a folder"
QUIT_AFTER=3 run zmf_cut none 1 "Bad ZMF file Models/Ball.ZMF"
QUIT_AFTER=3 run zmf_zeroed none 1 "Not Valid Chunk Type" "In file Models/Ball.ZMF"
QUIT_AFTER=3 run png_folder none 1 "Failed to Load Texture Textures/Icons.png" "log:Textures/Icons.png: is a folder"
QUIT_AFTER=3 run png_cut none 1 "Failed to Load Texture Textures/Icons.png" "log:Textures/Icons.png: corrupt"
QUIT_AFTER=3 run xml_folder none 1 "Config/Physics.xml<- Error Opening XML File"
QUIT_AFTER=3 run arcfile_empty none 1 "<- Error Opening XML File" "In file Config/genesis.xml"
# ... and those a level cannot: the height map, a tile texture.
QUIT_AFTER=10 run bmp_folder none 1 "Failed to Load Texture Textures/Terrain/Dirt.bmp" \
  "log:Textures/Terrain/Dirt.bmp: is a folder"
QUIT_AFTER=10 run heightmap_cut none 1 "Failure to Load Surface" "In file Textures/Terrain/LevelTwo.bmp" \
  "log:Textures/Terrain/LevelTwo.bmp: truncated BMP"
QUIT_AFTER=10 run tile_cut none 1 "Failed to Load Texture Textures/Terrain/Grass.bmp" \
  "log:Textures/Terrain/Grass.bmp: truncated BMP"
# Files the game goes on without: a console line naming each.
QUIT_AFTER=3 run fx_folder none 0 \
  "log:Methods: the effect Effects/Spec.fx of the method Spec cannot be opened; the method is left out"
QUIT_AFTER=3 run fx_missing none 0 \
  "log:Methods: the effect Effects/Nope.fx of the method Spec cannot be opened; the method is left out"
QUIT_AFTER=3 run dds_folder none 0 "log:Textures/uffizi_cross.dds: cannot be opened; the sky keeps its cube"
QUIT_AFTER=3 run dds_cut none 0 "log:Textures/uffizi_cross.dds: truncated DDS data; the sky keeps its cube"
QUIT_AFTER=35 FIXED_DT=0.5 run zm_folder none 0 "log:DmMeshes/FerolanLogo.ZM: is a folder; no mesh"
QUIT_AFTER=35 FIXED_DT=0.5 run zm_cut none 0 "log:DmMeshes/FerolanLogo.ZM: a chunk runs past the end of the file"
QUIT_AFTER=35 FIXED_DT=0.5 run zm_zeroed none 0 \
  "log:DmMeshes/FerolanLogo.ZM: a chunk length is shorter than its header; the mesh keeps 0 vertices"

# ---- damaged sound files ----
# The game goes on without them: a console line names the file, the next
# its fault. The F6 key plays the first song of the music folder.
song=$(cd "$game/Music" && LC_ALL=C ls -1 | grep -i '\.mp3$' | head -n 1)
play_song() { printf '5 key down F6\n6 key up F6\n' >input.script; }
# The copy's music folder may be a link to the staged one: damage a copy.
own_music() { if [ -L Music ]; then cp -rL Music Music.own && rm Music && mv Music.own Music; fi; }
damage_ogg_folder() { folder_in_place SFX/Beep.ogg; }
# Cut after its headers: what is left would play as a shorter sound.
damage_ogg_cut() { cut_in_half "SFX/Ferolan Intro.ogg"; }
damage_mp3_folder() { own_music && folder_in_place "Music/$song" && play_song; }
damage_mp3_cut() { own_music && cut_in_half "Music/$song" && play_song; }

QUIT_AFTER=20 run ogg_folder null 0
expect_in_order "$work/ogg_folder.null/run.log" "ERROR LOADING 2D SOUND - .//SFX//Beep.ogg" "Error loading file"
QUIT_AFTER=20 run ogg_cut null 0
expect_in_order "$work/ogg_cut.null/run.log" "ERROR LOADING 2D SOUND - .//SFX//Ferolan Intro.ogg" "Error loading file"
QUIT_AFTER=20 run mp3_folder null 0
expect_in_order "$work/mp3_folder.null/run.log" "ERROR LOADING Stream - Music/$song" "Error loading file"
QUIT_AFTER=20 run mp3_cut null 0
expect_in_order "$work/mp3_cut.null/run.log" "ERROR LOADING Stream - Music/$song" "Error loading file"

# ---- values that do not fit their setting ----
set_width() { sed -i "s|\"ResolutionWidth\">1024<|\"ResolutionWidth\">$1<|" Config/Graphics.xml; }
damage_width_minus() { set_width -1; }
damage_width_1e999() { set_width 1e999; }
damage_width_zero() { set_width 0; }
damage_width_huge() { set_width 16385; }
# expect_width_kept <case> <text>: the width kept its value before reading,
# 1024, and the game played its three frames at 1024 x 768.
expect_width_kept() {
  expect_contains "$work/$1.none/run.log" "Config/Graphics.xml: ResolutionWidth '$2' is not a uint; kept 1024"
  local size
  size=$(identify -format '%wx%h' "$work/$1.none/capture/frame_3.png") || fail "$1: no capture"
  [ "$size" = 1024x768 ] || fail "$1: a $size back buffer"
}

# Not a uint: the width is kept, with a console line.
QUIT_AFTER=3 run width_minus none 0
expect_width_kept width_minus -1
QUIT_AFTER=3 run width_1e999 none 0
expect_width_kept width_1e999 1e999
# No back buffer can have it: the start ends.
run width_zero none 1 "Loading Error in Graphics Zaxel" "ResolutionWidth 0 is not between 1 and 16384" \
  "In file Config/Graphics.xml" "log:Shutting Down Zaxels"
run width_huge none 1 "Loading Error in Graphics Zaxel" "ResolutionWidth 16385 is not between 1 and 16384" \
  "In file Config/Graphics.xml"
echo "fatal_exits: ok"
