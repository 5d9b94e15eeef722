# Helpers of the selection runs (input.sh, input_xdotool.sh).

# The game copy's test settings: a control map that also starts a game (F11
# "SinglePlayer", F12 "StartGame" on "Game"), and bots that do not think.
prepare_input_game() {
  python3 - <<'PY'
text = open("Controls.xml").read()
key = ('<Key><bool name="SignalPress">true</bool><bool name="SignalRelease">false</bool>'
       '<string name="CommandName">%s</string><string name="ButtonName">%s</string></Key>\n')
text = text.replace('<string name="CommandList"></string>', '<string name="CommandList">Game</string>')
text = text.replace('<set name="Keys" size="31">',
                    '<set name="Keys" size="33">\n' + key % ("SinglePlayer", "F11") + key % ("StartGame", "F12"))
open("Controls.xml", "w").write(text)
ai = open("Config/AI.xml").read()
open("Config/AI.xml", "w").write(ai.replace('<bool name="RunBots">true</bool>', '<bool name="RunBots">false</bool>'))
PY
}

same_frame() {
  local error
  error=$(compare -metric AE "$1" "$2" null: 2>&1)
  [ "$error" = "0" ]
}

# The highlight mask of frame $1 against $2 (without the selection), over
# the world view only: the HUD below it (the music bar, the unit's panel, its
# ratings and command grid) shows the selection too, in green bars and icons
# that are no model's highlight.
view_height=530
highlight_mask() {
  convert "$1" "$2" -crop "1024x$view_height+0+0" +repage -fx '((u.g - max(u.r, u.b)) - (v.g - max(v.r, v.b))) >= 40/255 ? 1 : 0' "$3"
}

count_white() { convert "$1" -format '%[fx:round(mean*w*h)]' info:; }

# check_highlight WHAT WITH WITHOUT X Y SIZE: some highlight, all of it in
# the square of that size whose top-left corner is (X, Y).
check_highlight() {
  local what=$1 mask="mask_$RANDOM.png" all inside
  highlight_mask "$2" "$3" "$mask"
  all=$(count_white "$mask")
  inside=$(convert "$mask" -crop "$6x$6+$4+$5" +repage -format '%[fx:round(mean*w*h)]' info:)
  [ "$all" -ge 20 ] || fail "$what: no highlight ($all pixels)"
  [ "$inside" -eq "$all" ] || fail "$what: $((all - inside)) of $all highlight pixels outside the square at $4,$5"
  echo "$what: $all highlight pixels, all in the square at $4,$5"
}

check_no_highlight() {
  local mask="mask_$RANDOM.png" all
  highlight_mask "$2" "$3" "$mask"
  all=$(count_white "$mask")
  [ "$all" -eq 0 ] || fail "$1: $all highlight pixels"
  echo "$1: no highlight"
}
