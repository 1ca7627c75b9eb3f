#!/usr/bin/env bash
# The saver owns the input under a window manager: with a terminal under it
# and a window that opens while it runs, keys typed (Alt+Tab among them)
# reach neither window; they bring the hint, and the new window stays below.
set -u
tamaro=$1
x11_tool=$2
. "$(dirname "$0")/setups.sh"
start_x 1280 720
log=$work/events.log
export HOME=$work XDG_CONFIG_HOME=$work/config
openbox >"$work/openbox.log" 2>&1 &
started_pids+=("$!")
for i in $(seq 1 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

# A terminal that writes every byte it gets into a file, with the focus.
xterm -fn fixed -geometry 80x24+50+50 -title Terminal -e sh -c "stty -icanon -echo; cat >'$work/typed'" &
started_pids+=("$!")
term=$(wait_window '^Terminal$' 10) || fail "no terminal"
xdotool windowactivate --sync "$term" 2>/dev/null
xdotool type --delay 20 ok
for i in $(seq 1 20); do [ -s "$work/typed" ] && break; sleep 0.1; done
[ "$(cat "$work/typed" 2>/dev/null)" = ok ] || fail "the terminal does not take keys before the saver runs"

TAMARO_EVENT_LOG=$log "$tamaro" /s >"$work/saver.out" 2>&1 &
saver=$!
started_pids+=("$saver")
wait_line "$log" '^block' 10 || fail "the saver started no block"
wait_line "$log" '^input held' 5 || fail "the saver did not take the keyboard and the pointer"

# Keys bring the hint and reach nothing else (a letter brings it; under it
# arrows do nothing); Enter closes it.
xdotool type x
wait_line "$log" 'hint shown' 3 || fail "a typed key brought no hint"
xdotool key --delay 30 Left Right Up Down
xdotool key Return
wait_line "$log" 'hint closed' 3 || fail "Enter did not close the hint"

# A window opens while the saver runs: it stays below and gets no key.
"$x11_tool" window Popup 200 200 300 200 >"$work/popup.keys" 2>&1 &
started_pids+=("$!")
for i in $(seq 1 30); do
  [ -n "$(xdotool search --name '^Popup$' 2>/dev/null)" ] && break
  sleep 0.1
done
sleep 1
screenshot "$work/popup.png"
[ "$(count_colour "$work/popup.png" 300x200+200+200 '#FFFFFF')" -lt 20000 ] || fail "the new window shows above the saver"
active=$(xdotool getactivewindow getwindowname 2>/dev/null)
[ "$active" = Form1 ] || fail "the saver is not the active window after a window opened: $active"
xdotool type y
wait_line "$log" 'hint shown' 3 2 || fail "a key after a window opened brought no hint"
xdotool key --delay 30 Left Right
sleep 0.5
grep -q key "$work/popup.keys" && fail "keys reached the new window"
xdotool key Return
wait_line "$log" 'hint closed' 3 2 || fail "Enter did not close the hint"

# Alt+Tab is a key like any other: Alt brings the hint (and Tab, a
# character, closes it again), the window manager switches nothing.
xdotool key alt+Tab
wait_line "$log" 'hint shown' 3 3 || fail "Alt+Tab brought no hint"
sleep 0.5
active=$(xdotool getactivewindow getwindowname 2>/dev/null)
[ "$active" = Tamaro ] || [ "$active" = Form1 ] || fail "Alt+Tab switched to another window: $active"
if [ "$(grep '^hint' "$log" | tail -1)" = "hint closed" ]; then
  xdotool key Escape
  wait_line "$log" 'hint shown' 3 4 || fail "Escape brought no hint"
fi
xdotool key Escape
wait_exit "$saver" 5 || fail "Escape in the hint did not end the program"
[ "$exit_status" = 0 ] || fail "Escape in the hint ended with status $exit_status"

sleep 0.3
[ "$(cat "$work/typed")" = ok ] || fail "keys typed over the saver reached the terminal: $(cat "$work/typed")"
grep -q key "$work/popup.keys" && fail "keys reached the window that opened"

finish grab_x11 "$log" "$work/saver.out"
