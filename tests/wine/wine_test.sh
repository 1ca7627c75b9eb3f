#!/usr/bin/env bash
# tamaro.scr under Wine on a private Xvfb: start-up rules, the saver window
# with its title, the hint, the dialog and a test button.
#   bash tests/wine/wine_test.sh build/windows/tamaro.scr
set -u
scr=$1
. "$(dirname "$0")/../displays/setups.sh"
start_x 1280 720

export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
wine_cleanup() { wineserver -k 2>/dev/null; cleanup; }
trap wine_cleanup EXIT
wineboot -i >"$work/wineboot.log" 2>&1 || { echo "FAIL: wineboot"; cat "$work/wineboot.log"; exit 1; }
wineserver -p  # one server for every run of the test
# The Japanese font the saver asks for, mapped onto the IPA font.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' /t REG_SZ /d IPAPGothic /f >/dev/null 2>&1 ||
  fail "cannot map the Japanese font"
cp "$scr" "$work/tamaro.scr"
log=$work/events.log

# The power-setting notices of the console display, as the system shapes
# them: off is unseen, on and dimmed seen.
timeout 60 wine "$(dirname "$scr")/win32_display_state_test.exe" >"$work/display_state" 2>"$work/display_state.err" ||
  fail "the display-state notices (status $?): $(tr -d '\r' <"$work/display_state") $(tail -3 "$work/display_state.err")"

export TAMARO_EVENT_LOG="Z:$(echo "$log" | tr / '\\')"
export TAMARO_SEED=$title_seed  # a first block that leaves its title alone

# Lines that show no window.
for line in "/p 1234" "/P" "/x" "/s 5" "--idle 10m"; do
  want=0
  case "$line" in /x | "/s 5" | --idle*) want=2 ;; esac
  timeout 60 wine "$work/tamaro.scr" $line >/dev/null 2>&1
  status=$?
  [ "$status" = "$want" ] || fail "\"$line\" ended with $status, wanted $want"
done
xdotool search --onlyvisible --name '^(Form1|Tamaro)$' >/dev/null 2>&1 && fail "a line with no window showed one"

start_scr() {  # arguments...
  : >"$log"
  wine "$work/tamaro.scr" "$@" >"$work/scr.out" 2>&1 &
  app=$!
  started_pids+=("$app")
}
stop_scr() {  # every Windows process of the prefix, then a fresh server
  wineserver -k 2>/dev/null
  wait "$app" 2>/dev/null
  wineserver -p
}

# The saver: full screen, the cyan title, a second copy refused.
start_scr /s
wait_line "$log" '^block' 20 || fail "the saver started no block"
wait_title "$work/wine-saver.png" 400x30+0+0 $(pgrep -f 'tamaro\.scr /s') || fail "no cyan title at the top left"
grep -q '^block 7' "$log" || fail "the title seed did not start block 7 (うずまき): $(grep '^block' "$log")"
win=$(wait_window '^Form1$' 5) || fail "no saver window"
xdotool getwindowgeometry "$win" | grep -q "Geometry: 1280x720" || fail "the saver window does not cover the screen"
timeout 60 wine "$work/tamaro.scr" /s >/dev/null 2>&1
[ $? = 0 ] || fail "a second copy should end at once with status 0"
grep -q '^another copy runs here: end$' "$log" || fail "the second copy did not say it ended"

# A key brings up the hint; with no input it closes five seconds after it
# appeared.
xdotool key a
wait_line "$log" "hint shown" 5 || fail "a key brought no hint"
shown_at=$(date +%s.%N)
# What the user sees: the dark blue leaves the middle of the screen. It
# left between the last screenshot that showed it and the first that did
# not; that span must meet 5 s +- 0.3 s.
sleep 4
last_seen=$(date +%s.%N)
gone_by=
for i in $(seq 1 60); do
  before=$(date +%s.%N)
  screenshot "$work/hint-now.png"
  if [ "$(count_colour "$work/hint-now.png" 300x34+490+343 '#000080' 0)" -lt 100 ]; then gone_by=$(date +%s.%N); break; fi
  last_seen=$before
done
[ -n "$gone_by" ] || fail "the hint did not close by itself"
span=$(awk -v s="$shown_at" -v a="$last_seen" -v b="${gone_by:-0}" 'BEGIN { printf "%.2f..%.2f", a - s, b - s }')
awk -v s="$shown_at" -v a="$last_seen" -v b="${gone_by:-0}" 'BEGIN { exit !(a - s <= 5.3 && b - s >= 4.7) }' ||
  fail "the hint left between ${span} s, not at 5"
wait_line "$log" "hint closed" 5 || fail "the hint did not say it closed"
# The rings hid the cursor, and the event log says so as on Linux.
grep -q '^cursor hidden$' "$log" || fail "no cursor hidden line"
# Escape in the next hint ends the program with status 0.
sleep 1.5
xdotool key a
wait_line "$log" "hint shown" 5 2 || fail "a key brought no hint"
wait_colour "$work/wine-hint.png" 300x34+490+343 '#000080' 0 3000 5 || fail "the hint is not dark blue"
xdotool key Escape
wait_exit "$app" 10 || fail "Escape in the hint did not end the program"
[ "$exit_status" = 0 ] || fail "Escape in the hint ended with status $exit_status"

# An object of another kind squatting the one-copy name does not keep the
# saver from running.
probe=$(dirname "$scr")/win32_probe.exe
wine "$probe" squat 'Local\Tamaro.ScreenSaver' >/dev/null 2>&1 &
started_pids+=("$!")
sleep 1
start_scr /s
wait_line "$log" '^block' 20 || fail "a squatted name kept the saver from running"
grep -q "running without the one-copy check" "$log" || fail "the squatted name went unnoticed"
stop_scr

# The dialog for "/c:N" and the empty line; a test button starts the saver
# with that pattern.
for line in "/c:1234" ""; do
  if [ -n "$line" ]; then start_scr "$line"; else start_scr; fi
  dialog=$(wait_window '^Tamaro$' 20) || { fail "no dialog for \"$line\""; stop_scr; continue; }
  wait_line "$log" "dialog shown" 5 || fail "the dialog did not say it was shown"
  if [ "$line" = "/c:1234" ]; then
    sleep 0.5
    screenshot "$work/wine-dialog.png"
    # The button スパイラル stands at (1680, 2880) twips in the client area.
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove $((X + 1920 * 96 / 1440)) $((Y + 3060 * 96 / 1440)) click 1
    wait_line "$log" "test 5" 5 || fail "no test request from the button スパイラル"
    wait_line "$log" "^block 5" 20 || fail "the saver did not start with pattern 5"
    wait_colour "$work/wine-test.png" 400x30+0+0 '#00FFFF' 25 20 5 || fail "no title after the test button"
  fi
  stop_scr
done

# The corner animation keeps the pace it has on Linux.
: >"$log"
corner_gap "$log" "$work/corner-ms"
start_scr /c
wait "$gap_pid"
check_corner_gap "$work/corner-ms" Wine
stop_scr

# Enter presses the button that has the focus: OK, when the dialog opens.
start_scr /c
wait_window '^Tamaro$' 20 >/dev/null || fail "no dialog"
wait_line "$log" "dialog shown" 5 || fail "the dialog did not say it was shown"
sleep 0.5
xdotool key Return
wait_exit "$app" 10 || fail "Enter on the focused OK did not end the program"
[ "$exit_status" = 0 ] || fail "Enter on OK ended with status $exit_status"
stop_scr

# "/c:N" from the settings page: the dialog is owned by that window and
# modal to it; Settings… clicked again brings the open dialog to the front.
wine "$probe" window >"$work/page" 2>/dev/null &
started_pids+=("$!")
wait_line "$work/page" '^[0-9]' 20 || fail "the probe opened no window"
page=$(head -1 "$work/page" | tr -d '\r')
start_scr "/c:$page"
wait_line "$log" "dialog shown" 20 || fail "no dialog for /c:$page"
owner=$(wine "$probe" owner 2>/dev/null | tr -d '\r')
[ "$owner" = "$page 0" ] || fail "the dialog's owner and its input: '$owner', wanted '$page 0'"
xdotool search --name '^Settings page$' windowactivate --sync 2>/dev/null || xdotool search --name '^Settings page$' windowfocus
timeout 60 wine "$work/tamaro.scr" /c >/dev/null 2>&1
[ $? = 0 ] || fail "a second /c should end with status 0"
[ "$(wine "$probe" foreground 2>/dev/null | tr -d '\r')" = 1 ] || fail "a second /c did not bring the dialog to the front"
stop_scr

# With no mapping for the Japanese font the dialog falls back to a face this
# system has: every text legible (look at wine-dialog-fallback.png).
wine reg delete 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' /f >/dev/null 2>&1
stop_scr
start_scr /c
dialog=$(wait_window '^Tamaro$' 20) || fail "no dialog without the font mapping"
wait_line "$log" "^font " 5 || fail "no font chosen"
grep -q "^font ＭＳ Ｐゴシック$" "$log" && fail "the missing Japanese font was taken"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$dialog")"
screenshot "$work/wine-dialog-fallback.png"
# "Tamaro 2026", right-aligned at (2520, 3960) twips: dark text pixels.
credit=$(convert "$work/wine-dialog-fallback.png" -crop "140x17+$((X + 2520 * 96 / 1440))+$((Y + 3960 * 96 / 1440))" +repage \
  -colorspace gray -threshold 40% -negate -format '%[fx:round(mean*w*h)]' info:)
[ "$credit" -ge 40 ] || fail "the credit line shows no text without the font mapping ($credit)"
stop_scr

# Under a window manager the saver paces as on the bare server: no block
# comes sooner than its time (each lasts ten seconds or more), and a key
# brings the hint.
openbox >/dev/null 2>&1 &
wm=$!
started_pids+=("$wm")
sleep 1
start_scr /s
wait_line "$log" '^block' 20 || fail "the saver started no block under openbox"
sleep 10
[ "$(grep -c '^block' "$log")" -le 3 ] || fail "under openbox blocks came too fast: $(grep -c '^block' "$log") in 11 s"
xdotool key a
wait_line "$log" "hint shown" 5 || fail "under openbox a key brought no hint"
stop_scr
kill "$wm" 2>/dev/null

# Two monitors: a nested X server with two Xinerama heads, 1280x720 and
# 1024x600 side by side (Wine takes its monitors from Xinerama when told not
# to use RandR). Both are covered and drawing, and mouse moves on the second
# bring the hint to its middle.
Xephyr -displayfd 5 +xinerama -screen 1280x720 -screen 1024x600 -nolisten tcp 5>"$work/nested" >/dev/null 2>&1 &
started_pids+=("$!")
for i in $(seq 1 100); do [ -s "$work/nested" ] && break; sleep 0.05; done
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f >/dev/null 2>&1
stop_scr
x_display=$DISPLAY
export DISPLAY=":$(tr -d '[:space:]' <"$work/nested")"
start_scr /s
wait_line "$log" '^monitors 2' 20 || fail "Wine's two monitors were not both seen"
wait_line "$log" '^block' 20 2 || fail "not every monitor started a block"
sleep 1
screenshot "$work/wine-monitors.png"
for head in 400x200+0+0 400x200+1300+0; do
  [ "$(lit_share "$work/wine-monitors.png" "$head")" != 0 ] || fail "no drawing on the monitor at $head"
done
for i in $(seq 1 11); do xdotool mousemove $((1500 + 5 * i)) 300; sleep 0.05; done
wait_line "$log" "hint shown" 5 || fail "moves on the second monitor brought no hint"
wait_colour "$work/wine-hint-2.png" 280x30+1652+285 '#000080' 0 3000 5 || fail "the hint is not in the middle of the second monitor"
stop_scr
export DISPLAY=$x_display

finish wine "$log" "$work/scr.out"
