#!/usr/bin/env bash
# scripts/with-xvfb answers with the command's own exit status: a failing
# command fails, a passing one passes even when its display server ended
# before it did (that is told on stderr), and the command keeps its
# standard input. Runs started side by side each get a display of their own,
# in one network namespace or each in its own, and a client without the
# run's cookie is refused.
#   with_xvfb_test.sh PATH-OF-WITH-XVFB
set -u
run=$1
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

[ "$("$run" xdotool getdisplaygeometry)" = "1024 768" ] || fail "no 1024x768 display"
"$run" sh -c 'exit 3'
[ $? -eq 3 ] || fail "a command's exit 3 came back as $?"
[ "$(echo hello | "$run" cat)" = hello ] || fail "the command's standard input was lost"

# The command ends its own server (its sibling under the script) and waits
# until the display's socket is gone.
"$run" sh -c 'kill "$(pgrep -P "$PPID" -x Xvfb)"
  while [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ]; do sleep 0.1; done; sleep 0.5' 2>"$errors"
status=$?
cat "$errors" >&2
[ $status -eq 0 ] || fail "a passing command whose server ended first came back as $status"
grep -q "display server ended on its own" "$errors" || fail "the ended server was not told"

[ "$("$run" sh -c 'XAUTHORITY=/dev/null xdotool getdisplaygeometry 2>/dev/null || echo refused')" = refused ] ||
  fail "a client without the cookie was let in"

# Side by side: twelve runs start at once and stay up together; each names
# its display and its server's process. Then the same with each run in a
# network namespace of its own (where the system makes them), as the tests
# run: there a server judging by the sockets it can bind found every
# display number free.
names=$(mktemp -d)
trap 'rm -f "$errors"; rm -rf "$names"' EXIT
side_by_side() {
  local i
  rm -f "$names"/*
  for i in $(seq 12); do
    "$@" "$run" sh -c 'geometry=$(xdotool getdisplaygeometry) || exit 1
      echo "$DISPLAY $(pgrep -P "$PPID" -x Xvfb) $geometry"; sleep 2' >"$names/$i" &
  done
  wait
  [ "$(cat "$names"/* | grep -c " 1024 768$")" -eq 12 ] || fail "a side-by-side run had no display: $(cat "$names"/*)"
  [ "$(cat "$names"/* | cut -d" " -f1 | sort -u | wc -l)" -eq 12 ] ||
    fail "side-by-side runs shared a display: $(cat "$names"/*)"
  [ "$(cat "$names"/* | cut -d" " -f2 | sort -u | wc -l)" -eq 12 ] ||
    fail "side-by-side runs shared a server: $(cat "$names"/*)"
}
side_by_side env
if command -v unshare >/dev/null && unshare -rn true 2>/dev/null; then
  side_by_side unshare -rn
fi
echo "with-xvfb: every case as expected"
