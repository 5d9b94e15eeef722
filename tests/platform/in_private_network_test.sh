#!/usr/bin/env bash
# scripts/in-private-network: two tests run side by side never hear each
# other, even on one address and port, while the programs of one test (and
# of the runs it starts through the script again) hear each other. The
# command keeps its exit status. Where the system makes no namespaces the
# test is skipped (code 77).
#   in_private_network_test.sh PATH-OF-IN-PRIVATE-NETWORK
set -u
run=$1
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
if ! command -v unshare >/dev/null || ! unshare -rn true 2>/dev/null; then
  echo "in-private-network: no network namespaces here, skipped"
  exit 77
fi

"$run" sh -c 'exit 3'
[ $? -eq 3 ] || fail "a command's exit 3 came back as $?"
[ "$("$run" sh -c 'echo "$QV_NET_PRIVATE"')" = 1 ] || fail "the command was not told it runs in a namespace"

port=$((20000 + $$ % 5000))
# Waits three seconds for one datagram on 127.0.0.2:PORT, then tells what came.
listen='use IO::Socket::INET;
  my $s = IO::Socket::INET->new(LocalAddr => "127.0.0.2", LocalPort => $ARGV[0], Proto => "udp",
                                ReuseAddr => 1) or die "bind: $!";
  $SIG{ALRM} = sub { print "nothing\n"; exit 0 }; alarm 3;
  my $m; $s->recv($m, 100); print "heard $m\n";'
# Sends "hello" to 127.0.0.2:PORT ten times a second for two seconds.
send='use IO::Socket::INET;
  my $s = IO::Socket::INET->new(PeerAddr => "127.0.0.2", PeerPort => $ARGV[0], Proto => "udp")
    or die "socket: $!";
  for (1 .. 20) { $s->send("hello"); select(undef, undef, undef, 0.1) }'

# Side by side: a listener in one run, a sender in another.
apart=$(mktemp)
trap 'rm -f "$apart"' EXIT
"$run" perl -e "$listen" "$port" >"$apart" &
listener=$!
sleep 0.3
"$run" perl -e "$send" "$port" || fail "the sender of the second run failed"
wait "$listener" || fail "the listener of the first run failed"
[ "$(cat "$apart")" = nothing ] || fail "a run heard a packet of another run: $(cat "$apart")"

# Within one run, and from a run of the script nested in it: heard.
together=$("$run" bash -c '
  perl -e "$1" "$3" & listener=$!
  sleep 0.3
  '"$run"' perl -e "$2" "$3"
  wait "$listener"' bash "$listen" "$send" "$port") || fail "the run of listener and sender failed"
[ "$together" = "heard hello" ] || fail "one run's programs did not hear each other: $together"
echo "in-private-network: every case as expected"
