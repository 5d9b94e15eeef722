#!/usr/bin/env bash
# Runs a fuzz target for a long time and checks that its resident memory
# levels off: at the end at most 1.5 times what it held after the first
# minute. Prints both figures.
#   long_run.sh SECONDS TARGET [libFuzzer arguments...]
set -u
seconds=$1
shift
"$@" -max_total_time="$seconds" &
pid=$!
start=$SECONDS
first=""
last=""
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  [ -n "$rss" ] && last=$rss
  if [ -z "$first" ] && [ $((SECONDS - start)) -ge 60 ]; then first=$last; fi
  sleep 2
done
wait "$pid"
status=$?
echo "resident memory: ${first:-?} kB after the first minute, ${last:-?} kB at the end"
if [ "$status" -ne 0 ]; then
  echo "the fuzz target failed (exit status $status)"
  exit 1
fi
if [ -z "$first" ] || [ -z "$last" ]; then
  echo "the run ended before its first minute"
  exit 1
fi
if [ $((last * 2)) -gt $((first * 3)) ]; then
  echo "resident memory grew more than 1.5 times after the first minute"
  exit 1
fi
