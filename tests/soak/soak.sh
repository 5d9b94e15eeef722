#!/usr/bin/env bash
# A long network match: a server (127.0.0.2) and two clients (127.0.0.3,
# 127.0.0.4) with five bots, eight players in all, at Ultra Fast. Each
# program types "netloss" (a quarter of the packets lost) as the match
# starts and gives its queen an order every few seconds. Near the end the
# loss is switched off and the orders stop; the server pauses its game and
# its physics, lists its cogs ("dis") twice, some seconds apart, to show
# that its world stands still, and leaves ("exit"); each client, told it was
# disconnected, lists its cogs, which the server's last updates made, and
# leaves by OK and Exit: the three lists hold the same units (ids and
# names).
#
# QV_BUILD's program decides what is checked: an AddressSanitizer build
# (build-asan) must end without a sanitizer report beyond tests/lsan.supp's
# entries; a release build's resident memory may grow by less than 5%
# between game minute 10 and the end.
#   QV_SOAK_MINUTES   game minutes of the match (30)
#   QV_FIXED_DT       seconds a frame (0.05; Ultra Fast runs four times that)
source "$(dirname "$0")/../e2e/netlib.sh"
in_private_network bash "$0" "$@"

minutes=${QV_SOAK_MINUTES:-30}
dt=${QV_FIXED_DT:-0.05}
export QV_FIXED_DT=$dt
per_minute=$(awk -v dt="$dt" 'BEGIN { printf "%d", 60 / (dt * 4) + 0.5 }')
[ "$minutes" -ge 12 ] || fail "a soak runs 12 game minutes at least (QV_SOAK_MINUTES=$minutes)"
quiesce=$(((minutes - 1) * per_minute)) # orders stop, the loss goes off
# Time for the last resends to arrive before anything is listed.
settle=$((per_minute / 2))
# A generous limit: the programs end themselves long before it.
export QV_QUIT_AFTER=$((minutes * per_minute + 20000))
export QV_RUN_LIMIT=$((minutes * 600 + 1800))

sanitized=false
grep -q "^QV_SANITIZE:BOOL=ON" "$QV_BUILD/CMakeCache.txt" 2>/dev/null && sanitized=true
supp=$(cd "$(dirname "$0")/.." && pwd)/lsan.supp
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=23"
export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

root=$(mktemp -d "${TMPDIR:-/tmp}/qv_soak.XXXXXX")
[ -n "${QV_KEEP:-}" ] && echo "soak: the run is in $root" || trap 'rm -rf "$root"' EXIT
for side in server client1 client2; do
  mkdir "$root/$side"
  cp -r "$QV_BUILD/game/." "$root/$side/"
  sed -i 's|<bool name="ShowTutorial">true</bool>|<bool name="ShowTutorial">false</bool>|' \
    "$root/$side/Config/Logic.xml"
done

# The match must last until the quiesce: only the server tests for its end,
# and its player, who only ever moves, would sooner or later lose every
# unit to five bots, and the console stays shut under the ending's prompt
# (no "dis", no "exit"). On the soak's copy of the first level the three
# people start in one corner and the five bots in the opposite one, with
# the resource spawners on the bots' side: the bots gather and fight among
# themselves far from the people, and the server's start is the farthest
# from every bot.
soak_starts=(70 70 200 70 70 200 570 570 430 570 570 430 570 290 290 570)
soak_spawners=(480 480 380 480 480 380 380 380)
# The level's list of the name, as x z pairs.
set_places() {
  local level=$1 name=$2
  shift 2
  awk -v name="$name" -v places="$*" '
    index($0, "<list name=\"" name "\"") {
      n = split(places, p, " ")
      printf "    <list name=\"%s\" size=\"%d\" type=\"vector\">\n", name, n / 2
      for (i = 1; i < n; i += 2)
        printf "      <vector><real name=\"x\">%s</real><real name=\"y\">0</real><real name=\"z\">%s</real></vector>\n", p[i], p[i + 1]
      skip = 1
    }
    skip { if (/<\/list>/) { skip = 0; print } ; next }
    { print }' "$level" >"$level.soak" && mv "$level.soak" "$level"
}
for side in server client1 client2; do
  level=$root/$side/Data/LevelTwo.xml
  set_places "$level" mStartNodes "${soak_starts[@]}"
  set_places "$level" mResSpawnNodes "${soak_spawners[@]}"
  grep -q '<real name="x">570</real><real name="y">0</real><real name="z">290</real>' "$level" &&
    grep -q '<real name="x">380</real><real name="y">0</real><real name="z">380</real>' "$level" ||
    fail "the soak's places are not in $level"
done

multi_player="512 340"
speed_up="724 266"
start_game="740 420"

# Return, the command, Return: a line of the developer console.
console_line() {
  local frame=$1 command=$2 typed_to
  echo "$frame key down Return"
  echo "$((frame + 1)) key up Return"
  type_keys $((frame + 3)) "$command"
  echo "$typed_to key down Return"
  echo "$((typed_to + 1)) key up Return"
}

# The match as every program plays it, from its "Level Loaded": the loss
# on, an order every 60 frames (right-clicks around the view's centre,
# where the selected queen was looked at), a marker line at minute 10 and
# after the quiesce, the loss off at the quiesce.
match_script() {
  local frame points=("712 234" "312 234" "312 484" "712 484" "512 200" "512 500") i=0
  console_line 20 netloss
  for ((frame = 100; frame < quiesce; frame += 60)); do
    echo "$frame moveto ${points[i % ${#points[@]}]}"
    echo "$((frame + 1)) move 1 0"
    echo "$((frame + 3)) button down right"
    echo "$((frame + 4)) button up right"
    i=$((i + 1))
  done
  console_line $((10 * per_minute + 30)) numnanites
  console_line $quiesce netloss
  console_line $((quiesce + 40)) numnanites
}

{
  echo "1 moveto 1000 20"
  echo "20 button down left"
  echo "21 button up left"
  click_at 40 $multi_player
  echo "50 wait No Servers Found"
  click_at 10 $speed_up
  click_at 30 $speed_up
  # Slots 4 to 8: open, a click closes, a second makes a bot.
  frame=50
  for row in 3 4 5 6 7; do
    click_at $frame 177 $((76 + row * 6144 / 100))
    click_at $((frame + 15)) 177 $((76 + row * 6144 / 100))
    frame=$((frame + 30))
  done
  echo "$frame wait Player # 3 Client # 3"
  click_at 60 $start_game
  echo "70 wait Level Loaded"
  match_script
  # Two more queens for the server's player, made by its console at the
  # camera, above the start, where no order sends the first one: idle at
  # home, far from the bots, they keep its match going to the quiesce. The
  # server makes them like any unit, so they reach the clients as every
  # creation does. They come at the start so that their nanites (50, one
  # more every 3 seconds up to 200) are all there by minute 8, before the
  # memory is first measured.
  console_line 150 "Spawn queen"
  console_line 200 "Spawn queen"
  # The game stands still while the clients take the last updates. A pause
  # alone does not stop the physics: at Ultra Fast it takes one step a
  # frame and runs behind the game clock, so it goes on stepping what it
  # owes, and a thrown resource that lands then is removed after the list.
  console_line $((quiesce + 100)) pause
  console_line $((quiesce + 130)) physics
  console_line $((quiesce + 100 + settle)) dis
  console_line $((quiesce + 150 + 2 * settle)) dis
  console_line $((quiesce + 200 + 2 * settle)) exit
} >"$root/server/input.script"

for n in 1 2; do
  {
    echo "1 moveto 1000 20"
    echo "20 button down left"
    echo "21 button up left"
    click_at 40 $multi_player
    echo "50 wait Player # $((n + 1)) Client # $((n + 1))"
    echo "1 wait Level Loaded"
    match_script
    echo "$((quiesce + 100)) wait Prompt: You were disconnected"
    console_line 20 dis
    click_at 60 676 407 # OK
    click_at 100 512 452 # Exit, on the main menu
  } >"$root/client$n/input.script"
done

start_instance "$root/server" 127.0.0.2 "$root/server/input.script"
wait_for_line "$root/server/run.log" "No Servers Found - type StartGame to begin" 300 ||
  fail "the server did not serve"
start_instance "$root/client1" 127.0.0.3 "$root/client1/input.script"
wait_for_line "$root/server/run.log" "Player # 2 Client # 2" 300 || fail "the first client did not join"
start_instance "$root/client2" 127.0.0.4 "$root/client2/input.script"

# Resident memory (kB) of each program at its two marker lines.
pid_of() {
  local dir=$1 pid
  for pid in $(pgrep -x quorvane); do
    [ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" = "$dir" ] && echo "$pid" && return
  done
}
declare -A rss_at
while :; do
  running=0
  for side in server client1 client2; do
    dir=$root/$side
    [ -f "$dir/rc" ] && continue
    running=1
    markers=$(grep -c "^Total number of nanites" "$dir/run.log" 2>/dev/null)
    [ "${markers:-0}" -ge 1 ] && [ -n "${rss_at[$side.$markers]:-}" ] && continue
    [ "${markers:-0}" -ge 1 ] || continue
    pid=$(pid_of "$dir")
    [ -n "$pid" ] && rss_at[$side.$markers]=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  done
  [ "$running" = 1 ] || break
  # An ending before the quiesce would leave the programs running to their
  # frame limit (an hour and more) and the lists unwritten.
  if ended=$(grep -m1 -E "^Prompt: (You have (Lost|Won)|Times Up)!" "$root/server/run.log" 2>/dev/null); then
    for side in server client1 client2; do
      pid=$(pid_of "$root/$side")
      [ -n "$pid" ] && kill "$pid" 2>/dev/null
    done
    wait
    fail "the server's match ended before the quiesce (\"$ended\")"
  fi
  sleep 0.5
done
wait

for side in server client1 client2; do
  dir=$root/$side
  rc=$(cat "$dir/rc" 2>/dev/null || echo none)
  [ "$rc" = 0 ] || { tail -n 30 "$dir/run.log" "$dir/run.err" >&2; fail "the $side exited with $rc"; }
  check_clean_log "$dir"
  if $sanitized; then
    ! grep -E "ERROR: (Address|Leak)Sanitizer|runtime error:" "$dir/run.err" >&2 ||
      fail "a sanitizer report of the $side"
  fi
done

# The units of the log's first (or given) "dis" list, sorted: "id name" of
# every cog but each machine's own controllers and level, and its blasts:
# a blast's push ("A Physical Plosion") is made by each machine for itself
# when something explodes and is ended by its own physics, which the
# server has stopped, so a blast of the last moments stays on its list
# only. The console echoes a command after its output, so a list stands
# before its "dis".
units_of() {
  awk -v list="${2:-1}" '/^cog: / && n == list - 1 { print } /^dis$/ { n++ }' "$1" | cut -c6- |
    grep -Ev "^[0-9]+ (Quorvane Game Controller|MenuController|Network Controller|Net Advertise|Audio Controller|Bot Controller|Development Controller|Input Controller|Level Data|A Physical Plosion)$" |
    sort -n
}
grep -qx "Physics Disabled" "$root/server/run.log" || fail "the server did not stop its physics"
units_of "$root/server/run.log" >"$root/server.units"
[ -s "$root/server.units" ] || fail "the server listed no units"
units_of "$root/server/run.log" 2 >"$root/server.later"
diff "$root/server.units" "$root/server.later" >&2 || fail "the server's units changed while its game stood still"
for side in client1 client2; do
  units_of "$root/$side/run.log" >"$root/$side.units"
  diff "$root/server.units" "$root/$side.units" >&2 || fail "the $side's units differ from the server's"
done
echo "soak: $(wc -l <"$root/server.units") units agree on the three machines"

for side in server client1 client2; do
  start=${rss_at[$side.1]:-} end=${rss_at[$side.2]:-}
  [ -n "$start" ] && [ -n "$end" ] || fail "no memory figures of the $side"
  growth=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", (b - a) * 100 / a }')
  echo "soak: $side resident memory at minute 10 ${start} kB, at minute $((minutes - 1)) ${end} kB, growth ${growth}%"
  if ! $sanitized; then
    awk -v g="$growth" 'BEGIN { exit !(g < 5) }' || fail "the $side's memory grew by $growth%"
  fi
done
echo "soak: ok"
