#!/usr/bin/env bash
# A display without MIT-SHM (as a remote one is): the saver says so and
# presents through Qt instead; the picture and the hint work as ever.
set -u
tamaro=$1
XVFB_OPTIONS="-extension MIT-SHM"
. "$(dirname "$0")/setups.sh"
start_x 800 600
log=$work/events.log

TAMARO_EVENT_LOG=$log "$tamaro" /s >"$work/saver.out" 2>&1 &
saver=$!
started_pids+=("$saver")
wait_line "$log" '^block' 10 || fail "the saver started no block"
grep -q '^presenter Qt: the display has no MIT-SHM' "$log" || fail "the saver did not say it presents through Qt"
wait_title "$work/fallback-title.png" 400x30+0+0 "$saver" || fail "no cyan title at the top left"
sleep 2
screenshot "$work/fallback-drawing.png"
[ "$(lit_share "$work/fallback-drawing.png" 800x560+0+40)" != 0 ] || fail "nothing drawn"
xdotool key a
wait_line "$log" "hint shown" 3 || fail "a key brought no hint"
xdotool key Escape
wait_exit "$saver" 5 || fail "Escape in the hint did not end the program"
[ "$exit_status" = 0 ] || fail "Escape in the hint ended with status $exit_status"

finish fallback_x11 "$log" "$work/saver.out"
