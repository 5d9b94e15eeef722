#!/usr/bin/env bash
# scripts/with-xvfb answers with the command's own exit status: a failing
# command fails, a passing one passes even when its display server ended
# before it did (xvfb-run's own clean-up then fails, and that is told on
# stderr), and the command keeps its standard input.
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

# The command ends its own server (the process named in the display's lock
# file) and waits until it is gone.
"$run" sh -c 'lock=/tmp/.X${DISPLAY#:}-lock; kill "$(tr -d " " <"$lock")"
  while [ -e "$lock" ]; do sleep 0.1; done; sleep 0.5' 2>"$errors"
status=$?
cat "$errors" >&2
[ $status -eq 0 ] || fail "a passing command whose server ended first came back as $status"
grep -q "clean-up failed" "$errors" || fail "the failed clean-up was not told"
echo "with-xvfb: every case as expected"
