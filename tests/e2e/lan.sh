#!/usr/bin/env bash
# A network match of two real programs on one machine (127.0.0.2 serves,
# 127.0.0.3 joins), each driven by its own input script. After the first
# clicks every step waits for a console line of its own program:
#   the server picks Multi Player and, when its search ends, serves; the
#   client starts only then, picks Multi Player and joins; the server sets
#   Ultra Fast and 5 minutes; the client types a chat line, which stands once
#   in both chat windows; the server starts; both load the level; the
#   client's right-click sends its queen up and to the right, and her icon
#   moves that way on both minimaps; at the time limit the server shows
#   "Times Up!", after its OK the client is told it was disconnected; the
#   server serves once more (the first game's sockets hold no port), goes
#   back; both leave by Exit with code 0, and nothing was sent outside the
#   loopback.
source "$(dirname "$0")/netlib.sh"
in_private_network bash "$0" "$@"

root=$(mktemp -d "${TMPDIR:-/tmp}/qv_lan.XXXXXX")
# QV_KEEP=1 keeps the folders (logs, captures) for a look after the run.
[ -n "${QV_KEEP:-}" ] && echo "lan: the run is in $root" || trap 'rm -rf "$root"' EXIT
for side in server client; do
  mkdir "$root/$side"
  cp -r "$QV_BUILD/game/." "$root/$side/"
  # The tutorial's hints would cover the view the client clicks into.
  sed -i 's|<bool name="ShowTutorial">true</bool>|<bool name="ShowTutorial">false</bool>|' \
    "$root/$side/Config/Logic.xml"
done
server=$root/server
client=$root/client
# A tenth of a second a frame, four times that at Ultra Fast: the five
# minutes of the match are 750 frames.
export QV_FIXED_DT=0.1

# Points of the 1024 x 768 screens.
multi_player="512 340"
speed_up="724 266"
time_up="724 304"
start_game="740 420"
prompt_no="676 407"
back="916 420"
exit_game="512 452"
# Up and to the right of the view's centre, where the local queen stands.
order_point="712 234"
# After a load the console panel slides up off the screen by the wall clock
# (768 pixels at 350 a second): frames after the load come faster than that
# on a quiet machine, and the panel would still cover the minimap in the
# captures. A hundred and fifty frames are 60 s of the match.
settled=150

{
  echo "1 moveto 1000 20"
  echo "20 button down left" # the intro ends
  echo "21 button up left"
  click_at 40 $multi_player
  echo "50 wait No Servers Found"
  click_at 10 $speed_up
  click_at 30 $speed_up
  click_at 50 $time_up
  echo "60 wait Player # 2 Client # 2"
  echo "1 wait Chat: hello"
  echo "20 capture setup"
  click_at 100 $start_game
  echo "110 wait Level Loaded"
  echo "$settled capture match_before"
  echo "$((settled + 200)) capture match_after"
  echo "$((settled + 201)) wait Prompt: Times Up!"
  echo "5 capture times_up"
  click_at 20 $prompt_no
  # Serving once more binds the same ports: nothing of the first game's
  # sockets may hold them.
  click_at 60 $multi_player # the main menu
  echo "70 wait No Servers Found"
  click_at 20 $back
  click_at 80 $exit_game
} >"$server/input.script"

{
  echo "1 moveto 1000 20"
  echo "20 button down left"
  echo "21 button up left"
  click_at 40 $multi_player
  echo "50 wait Player # 2 Client # 2"
  echo "20 key down Return"
  echo "21 key up Return"
  type_keys 30 hello
  echo "50 key down Return"
  echo "51 key up Return"
  echo "52 wait Chat: hello"
  echo "20 capture setup"
  echo "21 wait Level Loaded"
  echo "$settled capture match_before"
  echo "$((settled + 1)) moveto $order_point"
  echo "$((settled + 2)) move 1 0"
  echo "$((settled + 4)) move -1 0"
  echo "$((settled + 6)) button down right"
  echo "$((settled + 7)) button up right"
  echo "$((settled + 200)) capture match_after"
  echo "$((settled + 201)) wait Prompt: You were disconnected"
  echo "5 capture disconnected"
  click_at 20 $prompt_no
  click_at 60 $exit_game # the main menu
} >"$client/input.script"

start_instance "$server" 127.0.0.2 "$server/input.script"
wait_for_line "$server/run.log" "No Servers Found - type StartGame to begin" 180 ||
  fail "the server did not serve: $(tail -5 "$server/run.log" "$server/run.err")"
start_instance "$client" 127.0.0.3 "$client/input.script"
wait

for side in server client; do
  dir=$root/$side
  rc=$(cat "$dir/rc" 2>/dev/null || echo none)
  [ "$rc" = 0 ] || { tail -30 "$dir/run.log" "$dir/run.err" >&2; fail "the $side exited with $rc"; }
  check_clean_log "$dir"
  expect_in_order "$dir/run.log" "Entering Multiplayer Mode, Searching for valid server"
done
expect_in_order "$server/run.log" "No Servers Found - type StartGame to begin" \
  "Player # 2 Client # 2" "Chat: hello" "Starting Game Now!" "Level Loaded" "Prompt: Times Up!" \
  "No Servers Found - type StartGame to begin" "Shutting Down Zaxels"
expect_in_order "$client/run.log" "Player # 2 Client # 2" "Starting To Input Text" "Chat: hello" \
  "Starting Game Now!" "Level Loaded" "Prompt: You were disconnected" "Shutting Down Zaxels"
for side in server client; do
  count=$(grep -cx "Chat: hello" "$root/$side/run.log")
  [ "$count" = 1 ] || fail "the $side showed the chat line $count times"
  for name in setup match_before match_after; do
    [ -f "$root/$side/capture/$name.png" ] || fail "no $name capture of the $side"
  done
done

# ---- the set-up: two named slots, one chat line ----

# The mean difference per channel, 0 to 255, of two regions.
region_difference() {
  local a=$1 b=$2 geometry_a=$3 geometry_b=$4
  convert "$a" -crop "$geometry_a" +repage "$root/a.png"
  convert "$b" -crop "$geometry_b" +repage "$root/b.png"
  compare -metric MAE "$root/a.png" "$root/b.png" null: 2>&1 | sed 's/ .*//' |
    awk '{ printf "%d", $1 / 257 }'
}
# Lines of text in a region: runs of pixel rows holding bright pixels.
text_rows() {
  convert "$1" -crop "$2" +repage -colorspace Gray -depth 8 txt:- |
    awk 'NR > 1 { split($1, p, "[,:]"); v = $2; gsub(/[()]/, "", v);
                  if (v + 0 > 150) lit[p[2]] = 1; if (p[2] > last) last = p[2] }
         END { for (y = 0; y <= last; y++) { if (lit[y] && !was) runs++; was = lit[y] } print runs + 0 }'
}
for side in server client; do
  setup=$root/$side/capture/setup.png
  # The name buttons stand 61.44 pixels apart from y 76; rows 1 and 2 (the
  # server, the client) against row 8, which is open, as row 3 is.
  name_region() { echo "220x24+67+$((64 + $1 * 6144 / 100))"; }
  for row in 0 1; do
    d=$(region_difference "$setup" "$setup" "$(name_region $row)" "$(name_region 7)")
    [ "$d" -ge 6 ] || fail "the $side's row $((row + 1)) looks like an empty row (difference $d)"
  done
  d=$(region_difference "$setup" "$setup" "$(name_region 2)" "$(name_region 7)")
  [ "$d" -le 4 ] || fail "the $side's open rows 3 and 8 differ by $d"
  rows=$(text_rows "$setup" "456x150+312+556")
  [ "$rows" = 1 ] || fail "the $side's chat window shows $rows text lines"
done

# ---- the order: player 2's icon moves toward the point on both minimaps ----

# The centroid "x y" of the pixels of player 2's colour (orange) inside the
# minimap, and their count.
orange_centroid() {
  convert "$1" -crop 136x136+16+620 +repage -depth 8 txt:- |
    awk 'NR > 1 { split($1, p, "[,:]"); gsub(/[()]/, "", $2); split($2, c, ",");
                  if (c[1] > 200 && c[2] > 90 && c[2] < 170 && c[3] < 80) { n++; sx += p[1]; sy += p[2] } }
         END { if (n) printf "%.1f %.1f %d\n", sx / n, sy / n, n; else print "none" }'
}
for side in server client; do
  before=$(orange_centroid "$root/$side/capture/match_before.png")
  after=$(orange_centroid "$root/$side/capture/match_after.png")
  [ "$before" != none ] && [ "$after" != none ] || fail "no icon of player 2 on the $side's minimap"
  echo "$side minimap: before $before, after $after"
  # The point lies up and to the right of the queen: x grows, y shrinks.
  awk -v b="$before" -v a="$after" 'BEGIN { split(b, p); split(a, q); dx = q[1] - p[1]; dy = q[2] - p[2];
      exit !(dx > 1 && dy < -1) }' || fail "the $side's icon of player 2 did not move toward the point"
done
echo "lan: ok"
