#!/usr/bin/env bash
# The saver on two monitors: a nested X server (Xephyr) with two screens,
# 1280x720 and 1024x600, inside a private Xvfb. Both are covered and drawing,
# mouse moves on the second bring the hint there, and a monitor that grows
# while the saver runs is covered again at its new size. Then a nested server
# with Xinerama whose RandR names one output of its two heads: both heads
# are covered.
set -u
tamaro=$1
. "$(dirname "$0")/setups.sh"
start_x 2400 1000
Xephyr -displayfd 4 -resizeable -screen 1280x720 -screen 1024x600 -nolisten tcp 4>"$work/nested" \
  >"$work/xephyr.log" 2>&1 &
started_pids+=("$!")
for i in $(seq 1 100); do [ -s "$work/nested" ] && break; sleep 0.05; done
[ -s "$work/nested" ] || { echo "FAIL: Xephyr did not start"; cat "$work/xephyr.log"; exit 1; }
nested=":$(tr -d '[:space:]' <"$work/nested")"
export DISPLAY=$nested
log=$work/events.log

# The desktop under the saver is green: any green left shows an uncovered spot.
for s in 0 1; do DISPLAY=$nested.$s xsetroot -solid '#00FF00'; done
shot() {  # screen file
  import -display "$nested.$1" -window root "$2"
}
uncovered() {  # screen file: green pixels
  count_colour "$2" "$(DISPLAY=$nested.$1 xdpyinfo | awk '/dimensions:/ { print $2; exit }')+0+0" '#00FF00'
}

TAMARO_EVENT_LOG=$log "$tamaro" /s >"$work/saver.out" 2>&1 &
saver=$!
started_pids+=("$saver")
wait_line "$log" '^monitors 2' 10 || fail "the saver did not see two monitors"
wait_line "$log" '^block' 10 2 || fail "not every monitor started a block"
for s in 0 1; do
  covered=no
  for i in $(seq 1 12); do
    shot $s "$work/monitor-$s.png"
    [ "$(uncovered $s "$work/monitor-$s.png")" = 0 ] && { covered=yes; break; }
    sleep 0.25
  done
  [ "$covered" = yes ] || fail "monitor $s is not covered"
  [ "$(lit_share "$work/monitor-$s.png" 400x200+0+0)" != 0 ] || fail "monitor $s shows no drawing"
done

# Eleven moves on the second monitor bring the hint there, in its middle.
for i in $(seq 1 11); do xdotool mousemove --screen 1 $((300 + 5 * i)) 300; sleep 0.05; done
wait_line "$log" "hint shown" 3 || fail "moves on the second monitor brought no hint"
sleep 0.5
shot 1 "$work/hint-1.png"
shot 0 "$work/hint-0.png"
[ "$(count_colour "$work/hint-1.png" 280x30+372+285 '#000080')" -ge 3000 ] || fail "the hint is not in the middle of monitor 1"
[ "$(count_colour "$work/hint-0.png" 280x30+500+345 '#000080')" = 0 ] || fail "the hint showed on monitor 0"
xdotool key Return
wait_line "$log" "hint closed" 3 || fail "Enter did not close the hint"
wait_line "$log" '^block' 5 4 || fail "not every monitor started afresh after the hint"

# The first monitor grows: its window follows within a second. (Qt follows
# a size change of the display's first screen only; monitors on one screen,
# as real ones are, change through it too.)
xrandr --screen 0 -s 1600x1200 >/dev/null 2>&1 || fail "xrandr could not resize monitor 0"
sleep 1
shot 0 "$work/grown.png"
[ "$(uncovered 0 "$work/grown.png")" = 0 ] || fail "the grown monitor is not covered within a second"
grep -q '^screen 1600x1200' "$log" || fail "the saver did not follow the new size"

xdotool key a
wait_line "$log" "hint shown" 3 2 || fail "a key brought no hint"
xdotool key Escape
wait_exit "$saver" 5 || fail "Escape in the hint did not end the program"
[ "$exit_status" = 0 ] || fail "Escape in the hint ended with status $exit_status"

# A nested server with Xinerama whose RandR says less than its heads show:
# one 1280x720 output on a 2304x768 root. The second head is covered too.
Xephyr -displayfd 4 +xinerama -screen 1280x720 -screen 1024x768 -nolisten tcp 4>"$work/xinerama" \
  >"$work/xephyr-xinerama.log" 2>&1 &
started_pids+=("$!")
for i in $(seq 1 100); do [ -s "$work/xinerama" ] && break; sleep 0.05; done
[ -s "$work/xinerama" ] || { echo "FAIL: Xephyr with Xinerama did not start"; cat "$work/xephyr-xinerama.log"; exit 1; }
xinerama=":$(tr -d '[:space:]' <"$work/xinerama")"
DISPLAY=$xinerama xsetroot -solid '#00FF00'
heads_log=$work/heads-events.log
DISPLAY=$xinerama TAMARO_EVENT_LOG=$heads_log "$tamaro" /s >"$work/heads.out" 2>&1 &
heads_saver=$!
started_pids+=("$heads_saver")
wait_line "$heads_log" '^monitors 2' 10 || fail "the Xinerama head that RandR leaves out got no window"
wait_line "$heads_log" '^block' 10 2 || fail "not every head started a block"
covered=no
for i in $(seq 1 12); do
  import -display "$xinerama" -window root "$work/heads.png"
  [ "$(count_colour "$work/heads.png" 2304x768+0+0 '#00FF00')" = 0 ] && { covered=yes; break; }
  sleep 0.25
done
[ "$covered" = yes ] || fail "part of the Xinerama root shows the desktop"
[ "$(lit_share "$work/heads.png" 1024x768+1280+0)" != 0 ] || fail "the second head shows no drawing"
DISPLAY=$xinerama xdotool key a
wait_line "$heads_log" "hint shown" 3 || fail "a key brought no hint on the Xinerama display"
DISPLAY=$xinerama xdotool key Escape
wait_exit "$heads_saver" 5 || fail "Escape in the hint did not end the saver on the Xinerama display"

finish monitors_x11 "$log" "$work/saver.out"
