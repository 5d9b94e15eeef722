# Helpers for the end-to-end scripts. Each script runs under scripts/with-xvfb
# with QV_BUILD set to the build folder (the program is $QV_BUILD/quorvane and
# the staged game $QV_BUILD/game).
set -u

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A private copy of the staged game folder, so runs can change its files.
make_game_copy() {
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/qv_e2e.XXXXXX")
  cp -r "$QV_BUILD/game/." "$dir/"
  echo "$dir"
}

# Asserts that the lines appear in the file in this order (others may stand
# between them).
expect_in_order() {
  local file=$1
  shift
  local line=0 want found
  for want in "$@"; do
    found=$(awk -v start="$line" -v want="$want" 'NR > start && index($0, want) == 1 { print NR; exit }' "$file")
    [ -n "$found" ] || fail "'$want' not found after line $line of $file"
    line=$found
  done
}

expect_contains() {
  grep -qF -- "$2" "$1" || fail "'$2' not in $1"
}
