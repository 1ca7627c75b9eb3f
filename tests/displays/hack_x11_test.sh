#!/usr/bin/env bash
# The saver as a screen-saver daemon's hack: it draws into a window of the
# test's own (--window-id, and --root with XSCREENSAVER_WINDOW), follows its
# size, ends at once with status 0 on SIGTERM or when the window is
# destroyed, and shows exactly the
# picture tamaro-render draws for the same seed.
set -u
tamaro=$1
x11_tool=$2
render=$3
. "$(dirname "$0")/setups.sh"
start_x 1280 720
log=$work/events.log

"$x11_tool" window Target 100 100 640 360 >/dev/null 2>&1 &
started_pids+=("$!")
target=$(wait_window '^Target$' 5) || fail "no target window"

# Bad window numbers: one line each, no window.
timeout 10 "$tamaro" --window-id 12z >/dev/null 2>"$work/err"
[ $? = 2 ] || fail "--window-id 12z should end with status 2"
timeout 10 "$tamaro" --window-id 0x7ffffff0 >/dev/null 2>"$work/err"
[ $? = 1 ] || fail "a window that does not exist should end with status 1"
[ "$(grep -c . "$work/err")" = 1 ] || fail "a missing window should give one line: $(cat "$work/err")"

hack() {  # arguments...
  : >"$log"
  TAMARO_SEED=$title_seed TAMARO_EVENT_LOG=$log "$tamaro" "$@" >"$work/hack.out" 2>&1 &
  hack_pid=$!
  started_pids+=("$hack_pid")
}

# Drawing reaches the window: the cyan title at its top left, then more.
hack --window-id "$target"
wait_line "$log" '^block' 10 || fail "the hack started no block"
grep -q '^presenter MIT-SHM' "$log" || fail "the hack does not present from shared memory"
wait_title "$work/hack.png" 300x30+100+100 "$hack_pid" || fail "no cyan title in the target window"
sleep 2
screenshot "$work/hack-drawing.png"
[ "$(lit_share "$work/hack-drawing.png" 640x330+100+130)" != 0 ] || fail "nothing drawn in the target window"
[ "$(lit_share "$work/hack-drawing.png" 300x80+800+600)" = 0 ] || fail "drawing outside the target window"

# A resize is followed: a fresh run at the new size.
xdotool windowsize "$target" 800 450
wait_line "$log" '^screen 800x450' 3 || fail "the hack did not follow the new size"
wait_line "$log" '^block' 5 2 || fail "no fresh run at the new size"

# SIGTERM ends it at once with status 0.
kill -TERM "$hack_pid"
wait_exit "$hack_pid" 2 || fail "SIGTERM did not end the hack within two seconds"
[ "$exit_status" = 0 ] || fail "SIGTERM ended the hack with status $exit_status"

# --root draws into the window the daemon names; so do the daemon's own
# one-dash forms, and no argument at all when the daemon names a window.
for args in "--root" "-root" "-window -window-id $(printf '0x%x' "$target")" ""; do
  XSCREENSAVER_WINDOW=$(printf '0x%x' "$target") hack $args
  wait_line "$log" '^drawing into 800x450' 10 || fail "\"$args\" did not draw into XSCREENSAVER_WINDOW"
  kill -INT "$hack_pid"
  wait_exit "$hack_pid" 2 || fail "SIGINT did not end the hack"
  [ "$exit_status" = 0 ] || fail "SIGINT ended the hack with status $exit_status"
done

# The daemon's window destroyed: the hack ends at once with status 0 (the
# server's notice says so; nothing polls).
"$x11_tool" window Doomed 700 100 320 180 >/dev/null 2>&1 &
doomed_tool=$!
started_pids+=("$doomed_tool")
doomed=$(wait_window '^Doomed$' 5) || fail "no window to destroy"
hack --window-id "$doomed"
wait_line "$log" '^block' 10 || fail "the hack started no block in the window to destroy"
kill "$doomed_tool"
wait_exit "$hack_pid" 1 || fail "the hack still runs a second after its window was destroyed"
[ "$exit_status" = 0 ] || fail "the destroyed window ended the hack with status $exit_status"

# What reaches the window is the picture drawn, pixel for pixel: with a
# fixed seed, a screenshot taken while the hack is held equals one of
# tamaro-render's frames of that seed and size (the first window's first run
# is seeded with the seed itself, as the renderer's). Once early in the block,
# then at every step through the block's end, where the fade-out's large
# ring goes to the display as pieces around it.
QT_QPA_PLATFORM=offscreen "$render" --seed 7 --size 320x180 \
  --frames "$work/frames" --blocks 1 >/dev/null 2>&1 || fail "tamaro-render failed"
frames=$(find "$work/frames" -name 'frame-*.png' | wc -l)
frame() { printf '%s/frames/frame-%06d.png' "$work" "$1"; }
matching() {  # still first last: the number of the first frame in first..last equal to the still
  local i differ
  for ((i = $2; i <= $3 && i <= frames; i++)); do
    differ=$(compare -metric AE "$(frame "$i")" "$1" null: 2>&1)
    [ "${differ%% *}" = 0 ] && { echo "$i"; return 0; }
  done
  return 1
}
hold_still() {  # file: a screenshot of the window while the hack is held
  kill -STOP "$hack_pid"
  sleep 0.3  # the server has read the last frame
  import -window root -crop 320x180+0+400 +repage "$1"
  kill -CONT "$hack_pid"
}
"$x11_tool" window Still 0 400 320 180 >/dev/null 2>&1 &
started_pids+=("$!")
still=$(wait_window '^Still$' 5) || fail "no window for the picture"
: >"$log"
TAMARO_SEED=7 TAMARO_EVENT_LOG=$log "$tamaro" --window-id "$still" >"$work/hack.out" 2>&1 &
hack_pid=$!
started_pids+=("$hack_pid")
wait_line "$log" '^block' 10 || fail "the hack started no block for the picture"
started=$(date +%s.%N)
sleep 1.5
hold_still "$work/still.png"
matching "$work/still.png" 1 300 >/dev/null || fail "the window shows no picture tamaro-render draws for the same seed"
# The block's last second. Its frames end (frames - 60) / 60 seconds after
# its line (the rendered frames begin with the one-second wait); the hold
# above put the run at least 0.3 s behind, so 70 frames' time before the end
# it still has 28 or more to go.
sleep "$(awk -v started="$started" -v frames="$frames" -v now="$(date +%s.%N)" \
  'BEGIN { print started + (frames - 70) / 60 - now }')" 2>/dev/null
steps=0
while [ "$steps" -lt 150 ] && [ "$(grep -c '^block' "$log")" -lt 2 ]; do
  steps=$((steps + 1))
  hold_still "$work/step-$steps.png"
  sleep 0.01  # the run moves on a frame or two a step
done
kill "$hack_pid"
# Each held picture is a frame at or after the one before, until the next
# block has begun; one at least is of the fade-out (its last frames, where
# the large ring goes to the display in pieces). A held run resumes with a
# burst of three frames, and a busy machine lets it run a few more before
# the next hold: two holds among the last eight frames are not always had.
last=$((frames - 200)) reach=200 fade=0 unmatched=0
for ((i = 1; i <= steps; i++)); do
  if found=$(matching "$work/step-$i.png" "$last" "$((last + reach))"); then
    [ "$unmatched" = 0 ] || fail "held picture $i matches frame $found, but one before it matched none"
    last=$found reach=60
    [ "$found" -gt $((frames - 8)) ] && fade=$((fade + 1))
  else
    unmatched=$((unmatched + 1))  # the next block has begun
  fi
done
[ "$fade" -ge 1 ] || fail "no held picture of the fade-out equals its frames ($fade of $steps, last frame $last of $frames)"
echo "fade-out: $fade of $steps held pictures; the last equals frame $last of $frames"

finish hack_x11 "$log" "$work/hack.out"
