#!/usr/bin/env bash
# The settings dialog on a real X server: how it opens, its texts, the focus
# order, the test buttons that start the saver, OK and the close box.
set -u
tamaro=$1
x11_tool=$2
. "$(dirname "$0")/setups.sh"
start_x 1280 720
log=$work/events.log

start_dialog() {  # command-line arguments...
  : >"$log"
  TAMARO_EVENT_LOG=$log "$tamaro" "$@" >"$work/dialog.out" 2>&1 &
  app=$!
  started_pids+=("$app")
  dialog=$(wait_window '^Tamaro$' 10) || { fail "no dialog for \"$*\""; return 1; }
  wait_line "$log" "focus Command1" 5 || fail "Command1 has no focus when the dialog opens"
}

stop_app() {
  kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
}

# Clicks the control at twips (x, y) of the dialog's client area.
click_twips() {  # x y
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove $((X + $1 * 96 / 1440)) $((Y + $2 * 96 / 1440)) click 1
}

# The corner animation's pace, from its activation to its last ball.
: >"$log"
corner_gap "$log" "$work/corner-ms"
start_dialog /c
wait "$gap_pid"
check_corner_gap "$work/corner-ms" Linux
grep -q '^corner done$' "$log" || fail "no corner done line"
stop_app

# "/c", "/c:N" and the empty line open the dialog.
for line in "/c" "/c:1234" ""; do
  if [ -n "$line" ]; then start_dialog "$line"; else start_dialog; fi || continue
  xdotool search --onlyvisible --name '^Form1$' >/dev/null && fail "the saver window shows with the dialog"
  stop_app
done

# Its size and place, texts and corner balls.
start_dialog /c
geometry=$(xdotool getwindowgeometry "$dialog")
echo "$geometry" | grep -q "Geometry: 328x336" || fail "the dialog is not 4920 x 5040 twips: $geometry"
echo "$geometry" | grep -q "Position: 476,192" || fail "the dialog is not centred: $geometry"
sleep 0.5
screenshot "$work/dialog.png"
convert "$work/dialog.png" -crop 328x336+476+192 +repage "$work/dialog-only.png"
[ "$(lit_share "$work/dialog-only.png" 40x40+0+0)" != 0 ] || fail "no corner balls"
dark=$(convert "$work/dialog-only.png" -crop 280x40+40+60 +repage -colorspace gray -threshold 50% -negate -format '%[fx:mean]' info:)
awk -v d="$dark" 'BEGIN { exit !(d > 0.03) }' || fail "no text in the first description ($dark)"

# Tab walks the focus order and comes back to OK.
for i in $(seq 1 10); do xdotool key Tab; sleep 0.05; done
sleep 0.3
order=$(grep '^focus' "$log" | cut -d' ' -f2 | tr '\n' ' ')
[ "$order" = "Command1 Command2(9) Command2(8) Command2(7) Command2(6) Command2(5) Command2(4) Command2(3) Command2(1) Command2(0) Command1 " ] ||
  fail "focus order: $order"

# Another application takes the focus and gives it back: that is no
# activation, and the corner balls are not drawn again.
focus_elsewhere_and_back "$x11_tool" "$dialog"
[ "$(grep -c 'corner animation' "$log")" = 1 ] || fail "a return from another application drew the corner balls again"

# The test button "スパイラル" (index 5, at 1680, 2880 twips) starts the saver
# with that pattern.
click_twips 1920 3060
wait_line "$log" "test 5" 3 || fail "no test request from the button スパイラル"
wait_line "$log" "^block 5" 5 || fail "the saver did not start with pattern 5"
xdotool search --onlyvisible --name '^Tamaro$' >/dev/null && fail "the dialog stays visible after a test button"
wait_colour "$work/spiral.png" 400x30+0+0 '#00FFFF' 25 20 5 || fail "no title on the saver after a test button"
# After the hint the same pattern starts again.
xdotool key space
wait_line "$log" "hint shown" 3 || fail "no hint"
xdotool key Return
wait_line "$log" "^block 5" 5 2 || fail "the test request did not repeat after the hint"
stop_app

# Button 3 starts the block of patterns 2 and 3; button 0 pattern 0.
for case in "3 3360 2700" "0 3360 3420"; do
  set -- $case
  start_dialog /c || continue
  click_twips "$2" "$3"
  wait_line "$log" "^block $1" 5 || fail "button $1 did not start block $1"
  stop_app
done

# OK and the close box end the program with status 0.
start_dialog /c
click_twips 2460 4740
wait_exit "$app" 5 || fail "OK did not end the program"
[ "$exit_status" = 0 ] || fail "OK ended with status $exit_status"
# Enter presses the button that has the focus: OK, when the dialog opens.
start_dialog /c
xdotool key Return
wait_exit "$app" 5 || fail "Enter on the focused OK did not end the program"
[ "$exit_status" = 0 ] || fail "Enter on OK ended with status $exit_status"
start_dialog
"$x11_tool" close "$dialog"
wait_exit "$app" 5 || fail "the close box did not end the program"
[ "$exit_status" = 0 ] || fail "the close box ended with status $exit_status"

finish dialog_x11 "$log" "$work/dialog.out"
