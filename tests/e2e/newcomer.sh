#!/usr/bin/env bash
# A newcomer's first run: a fresh clone of the repository in a temporary
# folder, then ./play under the test's display. ./play prints its three
# steps (packages, build, start), builds the game, starts it in build/game,
# the intro ends in the main menu (captured) and the game exits with code
# 0 after the frames asked for. A second ./play rebuilds nothing.
source "$(dirname "$0")/lib.sh"

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/qv_newcomer.XXXXXX")
trap 'rm -rf "$work"' EXIT
keep="$QV_BUILD/artifacts/newcomer"
rm -rf "$keep"
mkdir -p "$keep"

git clone -q "$source_dir" "$work/quorvane" || fail "git clone failed"
cd "$work/quorvane"

# The intro takes about 650 frames of 0.05 s; the main menu stands after it.
run_play() {
  ZAXEL_DIALOGS=stderr ZAXEL_FIXED_DT=0.05 ZAXEL_QUIT_AFTER=720 ZAXEL_LOG=run.log \
    ZAXEL_CAPTURE=capture ZAXEL_CAPTURE_FRAMES=700 ALSOFT_DRIVERS=null ./play > "$1" 2> "$1.err"
}

run_play first.out || { tail -n 30 first.out.err >&2; fail "the first ./play exited with $?"; }
cp first.out build/play-build.log "$keep/"
steps=$(grep '^==> ' first.out | sed 's/:.*//')
[ "$steps" = "$(printf '==> Packages\n==> Build\n==> Start')" ] || { cat first.out >&2; fail "./play did not print its three steps"; }
# The game ran in build/game: its log and the files every start writes are there.
[ -f build/game/run.log ] || fail "no run.log in build/game"
[ -f build/game/GUI/Config.xml ] || fail "no GUI/Config.xml in build/game"
expect_in_order build/game/run.log "Starting Core Engine" "Starting Core Engine Loop" "Shutting Down Zaxels"
for bad in "Resource leak" "Bad ZMF" "Error Opening" "Failed to Load" "Network call refused"; do
  ! grep -qF "$bad" build/game/run.log first.out.err || fail "'$bad' was logged"
done
menu=build/game/capture/frame_700.png
[ -f "$menu" ] || fail "no capture of the main menu"
cp "$menu" "$keep/main_menu.png"
# The main menu's four buttons stand in the middle column: blue, and
# unlike the scene beside them.
mean() { convert "$menu" -crop "$1" +repage -format "%[fx:round(255*mean.$2)]" info:; }
buttons=236x208+394+264
beside=236x208+40+264
red=$(mean $buttons r)
blue=$(mean $buttons b)
convert "$menu" -crop $buttons +repage column.png
convert "$menu" -crop $beside +repage scene.png
apart=$(compare -metric MAE column.png scene.png null: 2>&1 | sed 's/ .*//' | awk '{ printf "%d", $1 / 257 }')
[ "$blue" -gt $((red + 30)) ] && [ "$apart" -gt 30 ] ||
  fail "no main menu in the capture (buttons red $red blue $blue, $apart from the scene beside)"

binary_time=$(stat -c %Y build/quorvane)
rm -f build/game/run.log
run_play second.out || { tail -n 30 second.out.err >&2; fail "the second ./play exited with $?"; }
cp second.out "$keep/"
grep -q "ninja: no work to do" build/play-build.log || { cat build/play-build.log >&2; fail "the second ./play rebuilt"; }
[ "$(stat -c %Y build/quorvane)" = "$binary_time" ] || fail "the second ./play relinked the game"
[ -f build/game/run.log ] || fail "the second ./play did not start the game"
echo "newcomer: ok"
