#!/usr/bin/env bash
# The saver on a real X server: start-up rules, the full-screen window with
# its title, the exit hint brought by keys and mouse moves, and the restart.
set -u
tamaro=$1
x11_tool=$2
. "$(dirname "$0")/setups.sh"
start_x 1280 720
log=$work/events.log

# Lines that show no window.
for line in "/p" "/P 1234"; do
  timeout 10 "$tamaro" $line >"$work/out" 2>&1
  status=$?
  [ "$status" = 0 ] || fail "\"$line\" ended with $status"
done
xdotool search --name '^Form1$' >/dev/null 2>&1 && fail "a preview request showed a window"
timeout 10 "$tamaro" /x >"$work/out" 2>"$work/err"
[ $? = 2 ] || fail "an unmatched line should end with status 2"
grep -q "usage" "$work/err" || fail "an unmatched line should print the usage"
timeout 10 "$tamaro" /s 5 >/dev/null 2>&1
[ $? = 2 ] || fail "\"/s 5\" matches no row"

# A display that refuses the connection: one line and status 1, no abort.
DISPLAY=:9999 timeout 10 "$tamaro" /s >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 1 ] || fail "a refused display ended with $status, not 1"
[ "$(grep -c . "$work/err")" = 1 ] || fail "a refused display printed more than one line: $(cat "$work/err")"

# Another user squatting the name of an abstract socket lock blocks nothing.
python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1].encode()); s.listen(); time.sleep(60)' \
  "$(printf '\0tamaro-%s-%s' "$(id -u)" "$DISPLAY")" 2>/dev/null &
started_pids+=("$!")

start_saver() {
  : >"$log"
  TAMARO_SEED=$title_seed TAMARO_EVENT_LOG=$log "$tamaro" /s >"$work/saver.out" 2>&1 &
  saver=$!
  started_pids+=("$saver")
  wait_line "$log" '^block' 10 || fail "the saver started no block"
}
start_saver
grep -q '^presenter MIT-SHM' "$log" || fail "the saver does not present from shared memory"
grep -q '^block 7$' "$log" || fail "the title seed did not start block 7 (うずまき): $(grep '^block' "$log")"
# The block's title, cyan at the top left.
wait_title "$work/title.png" 400x30+0+0 "$saver" || fail "no cyan title at the top left"

# A second copy ends at once, whatever its line, and says so.
TAMARO_EVENT_LOG="$work/second.log" timeout 10 "$tamaro" /s >/dev/null 2>&1
[ $? = 0 ] || fail "a second copy should end at once with status 0"
[ "$(cat "$work/second.log")" = "another copy runs here: end" ] || fail "the second copy's log: $(cat "$work/second.log")"
[ "$(xdotool search --onlyvisible --name '^Form1$' | wc -l)" = 1 ] || fail "one saver window expected"

win=$(wait_window '^Form1$' 5) || fail "no saver window"

# Another application takes the focus and gives it back: that is no
# activation, and the run goes on.
focus_elsewhere_and_back "$x11_tool" "$win"
sleep 1
[ "$(grep -c '^block' "$log")" = 1 ] || fail "a return from another application restarted the saver"

# Full screen.
geometry=$(xdotool getwindowgeometry "$win")
echo "$geometry" | grep -q "Geometry: 1280x720" || fail "the window does not cover the screen: $geometry"

# Ten mouse moves bring no hint; the eleventh does.
for i in $(seq 1 10); do xdotool mousemove $((200 + 7 * i)) $((200 + 3 * i)); sleep 0.05; done
sleep 0.5
grep -q "hint shown" "$log" && fail "ten mouse moves brought the hint"
xdotool mousemove 400 400
wait_line "$log" "hint shown" 3 || fail "the eleventh mouse move brought no hint"
hint=$(wait_window '^Tamaro$' 3) || fail "no hint window"
wait_colour "$work/hint.png" 300x34+490+343 '#000080' 0 5000 5 || fail "the hint is not dark blue in the middle"
[ "$(count_colour "$work/hint.png" 300x34+490+343 '#FFFF00' 25)" -ge 20 ] || fail "the hint has no yellow text"

# An arrow key leaves it up; Enter closes it; its area is black at once.
xdotool key Right
sleep 0.7
grep -q "hint closed" "$log" && fail "an arrow key closed the hint"
xdotool key Return
wait_line "$log" "hint closed" 3 || fail "Enter did not close the hint"
black=no
for i in $(seq 1 8); do
  screenshot "$work/closed.png"
  [ "$(lit_share "$work/closed.png" 280x30+500+345)" = 0 ] && { black=yes; break; }
  sleep 0.1
done
[ "$black" = yes ] || fail "the hint's area is not black after it closed"

# The saver restarts: after the one-second wait a new block, its title on a
# cleared window.
wait_line "$log" '^block' 5 2 || fail "no new block after the hint"
wait_title "$work/restart.png" 400x30+0+0 "$saver" || fail "no title after the restart"

# A key brings the hint. Under it a mouse move shows the cursor again.
animating_wakes=$(wakes_over "$saver" 1)
xdotool key a
wait_line "$log" "hint shown" 3 2 || fail "a key brought no hint"
shown_at=$(date +%s.%N)
xdotool mousemove 300 300
sleep 0.3
sed -n '/hint shown/h; /hint shown/!H; ${x;p}' "$log" | grep -q "cursor shown" ||
  fail "a mouse move under the hint did not show the cursor"
# Under the hint nothing wakes the saver but the hint's deadline: its
# threads sleep through two seconds (a saver that animates is woken about
# thirty times a second, which the same count shows before the key).
[ "$animating_wakes" -ge 20 ] || fail "the wake count saw only $animating_wakes wakes in a second of drawing"
quiet=$(wakes_over "$saver" 2)
[ "$quiet" -le 3 ] || fail "the saver was woken $quiet times in two seconds under the hint"
# It closes by itself five seconds after it appeared, not before.
wait_line "$log" "hint closed" 7 2 || fail "the hint did not close by itself"
closed_at=$(date +%s.%N)
awk -v a="$shown_at" -v b="$closed_at" 'BEGIN { d = b - a; exit !(d >= 4.9 && d <= 5.6) }' ||
  fail "the hint stayed $(awk -v a="$shown_at" -v b="$closed_at" 'BEGIN { print b - a }') s, not 5"

# A window over the whole saver: nobody sees its picture, and it does no
# work until that window goes.
"$x11_tool" window Cover 0 0 1280 720 >/dev/null 2>&1 &
cover=$!
started_pids+=("$cover")
wait_line "$log" "^window 0 unseen" 5 || fail "a window covering the saver did not make it unseen"
kill "$cover"
wait_line "$log" "^window 0 seen" 5 || fail "the saver uncovered is not seen again"

# Escape in the saver window brings the hint; Escape in the hint ends the
# program with status 0.
xdotool key Escape
wait_line "$log" "hint shown" 3 3 || fail "Escape in the saver window brought no hint"
kill -0 "$saver" 2>/dev/null || fail "Escape in the saver window ended the program"
xdotool key Escape
wait_exit "$saver" 5 || fail "Escape in the hint did not end the program"
[ "$exit_status" = 0 ] || fail "Escape in the hint ended with status $exit_status"

# A copy that crashed leaves no lock behind; a planted symlink is refused as
# the event log, and the saver runs without one.
start_saver
kill -KILL "$saver"
wait "$saver" 2>/dev/null
echo "someone else's file" >"$work/victim"
ln -s "$work/victim" "$work/link.log"
TAMARO_EVENT_LOG=$work/link.log "$tamaro" /s >"$work/saver.out" 2>&1 &
saver=$!
started_pids+=("$saver")
wait_window '^Form1$' 10 >/dev/null || fail "no saver after a copy was killed"
grep -q "no event log" "$work/saver.out" || fail "a symlinked event log was not refused on stderr"
[ "$(cat "$work/victim")" = "someone else's file" ] || fail "the event log wrote through a symlink"
kill "$saver"

finish saver_x11 "$log" "$work/saver.out"
