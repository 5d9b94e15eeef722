#!/usr/bin/env bash
# The program starts its modules in order, reads the genesis stream, runs its
# loop and exits 0; a quit request ends it; a failed assertion ends
# it with code 1 and the three texts of the error box on stderr.
source "$(dirname "$0")/lib.sh"

game=$(make_game_copy)
trap 'rm -rf "$game"' EXIT
cd "$game"

# Start-up and a short run.
ZAXEL_DIALOGS=stderr ZAXEL_QUIT_AFTER=3 ZAXEL_LOG="$game/run.log" "$QV_BUILD/quorvane" ||
  fail "quorvane exited with $?"
expect_in_order run.log "Starting Core Engine" "Running on " "Registering Types" "Done" \
  "Starting Zaxels" "Audio Active" "Network Active" "Physics Active" "AI Active" "IO Active" \
  "Graphics Active" "Logic Active" "Reading Genesis Stream" "Starting Core Engine Loop"

# The main window is shown, the splash hidden; a quit request (SIGTERM
# becomes the quit message) ends the loop and the program shuts down.
ZAXEL_DIALOGS=stderr ZAXEL_LOG="$game/window.log" "$QV_BUILD/quorvane" &
pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.2
done
if [ -z "$window" ]; then
  kill $pid 2>/dev/null
  cat window.log >&2
  xdotool search --name '.' getwindowname %@ >&2 2>/dev/null
  fail "no visible main window"
fi
[ -z "$(xdotool search --onlyvisible --name '^ZAXEL ENGINE$' 2>/dev/null)" ] ||
  { kill $pid; fail "the splash is still shown"; }
read -r width height < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ { sub("x", " ", $2); print $2 }')
[ "$width" = 1024 ] && [ "$height" = 768 ] || { kill $pid; fail "main window is ${width}x${height}"; }
kill -TERM $pid
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill -9 $pid; fail "the quit request did not end the game"; }
wait $pid || fail "exit code $? after the quit request"
expect_contains window.log "Shutting Down Zaxels"

# A fatal assertion: an unknown cog type in the genesis stream.
cat > Config/genesis.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Stream><cog CogID="NoSuchCog"></cog></Stream>
XML
ZAXEL_DIALOGS=stderr "$QV_BUILD/quorvane" 2> err.txt
code=$?
[ $code = 1 ] || fail "assertion exit code $code"
expect_contains err.txt "item != creatorMap.end()"
expect_contains err.txt "CogControl Line Number 133"
expect_contains err.txt "Cog NoSuchCog not found"
echo "startup: ok"
