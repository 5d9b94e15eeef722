# Helpers for the runs of several instances of the real program on one
# machine, each on its own loopback address (ZAXEL_NET_BIND), discovering
# each other by the loopback broadcast.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
qv_with_xvfb=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)/with-xvfb

# Runs the command in a network namespace of its own when the system allows
# it (a private loopback, so that runs of other checkouts on the machine
# never hear our broadcasts, nor we theirs); otherwise on the shared one.
# Under the tests' runner the script already is in one (or was refused it).
qv_scripts=$(dirname "$qv_with_xvfb")
in_private_network() {
  [ -n "${QV_NET_PRIVATE:-}${QV_NET_SHARED:-}" ] || exec "$qv_scripts/in-private-network" "$@"
}

# Script lines that click at the point: the pointer jumps there and moves a
# little so the GUI sees it there, then the button goes down and up. The
# frames count from the given one.
click_at() {
  local frame=$1 x=$2 y=$3 button=${4:-left}
  echo "$frame moveto $x $y"
  for i in 1 2 3; do echo "$((frame + i)) move $((i % 2 ? 1 : -1)) 0"; done
  echo "$((frame + 5)) button down $button"
  echo "$((frame + 6)) button up $button"
}

# Script lines that type the text from the given frame: a key a frame, a
# capital with the left shift held around it, a space by its own key. The
# frame after the last key is left in typed_to.
type_keys() {
  local frame=$1 text=$2 i char key
  for ((i = 0; i < ${#text}; i++)); do
    char=${text:i:1} key=${char^^}
    [ "$char" = " " ] && key=Space
    if [[ $char == [[:upper:]] ]]; then
      echo "$frame key down LShift"
      frame=$((frame + 1))
    fi
    echo "$frame key down $key"
    echo "$((frame + 1)) key up $key"
    frame=$((frame + 2))
    if [[ $char == [[:upper:]] ]]; then
      echo "$frame key up LShift"
      frame=$((frame + 1))
    fi
  done
  typed_to=$frame
}

# Starts one instance in the background in its own copy of the game and on
# its own X display (on a shared one the window that opens last takes the
# keyboard and mouse from the others); its console goes to $dir/run.log,
# stderr to $dir/run.err, its exit code to $dir/rc once it ends.
#   start_instance DIR ADDRESS SCRIPT [PROGRAM]
start_instance() {
  local dir=$1 address=$2 script=$3 program=${4:-$QV_BUILD/quorvane}
  (
    cd "$dir" &&
      ZAXEL_DIALOGS=stderr ZAXEL_FIXED_DT=${QV_FIXED_DT:-0.05} ZAXEL_QUIT_AFTER=${QV_QUIT_AFTER:-20000} \
        ZAXEL_LOG="$dir/run.log" ZAXEL_INPUT_SCRIPT="$script" ZAXEL_CAPTURE="$dir/capture" \
        ZAXEL_NET_BIND=$address ZAXEL_NET_BROADCAST=127.255.255.255 ALSOFT_DRIVERS=null \
        "$qv_with_xvfb" timeout -k 10 "${QV_RUN_LIMIT:-900}" "$program" >"$dir/run.out" 2>"$dir/run.err"
    echo $? >"$dir/rc"
  ) &
}

# Waits until the file holds a line with the text, at most the seconds given.
wait_for_line() {
  local file=$1 text=$2 seconds=$3 waited=0
  until [ -f "$file" ] && grep -qF -- "$text" "$file"; do
    [ "$waited" -lt "$((seconds * 10))" ] || return 1
    sleep 0.1
    waited=$((waited + 1))
  done
}

# The console lines no run of the whole game may show.
check_clean_log() {
  local dir=$1 bad
  for bad in "Resource leak" "Bad ZMF" "Error Opening" "Failed to Load" "Network call refused" \
    "Refused " "Socket Bind Address Error" "Fx Compile Error"; do
    ! grep -F -- "$bad" "$dir/run.log" >&2 || fail "'$bad' in $dir/run.log"
  done
  grep -qx "ZAXEL_NET_BIND: 0 sends refused" "$dir/run.err" ||
    fail "sends outside the loopback in $dir: $(grep 'ZAXEL_NET_BIND' "$dir/run.err")"
}
