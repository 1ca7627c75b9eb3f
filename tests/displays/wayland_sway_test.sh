#!/usr/bin/env bash
# The saver on a Wayland desktop: a headless sway of its own with two outputs
# (the second at scale 2) over a green background and a full-screen
# terminal. Checks that every output is covered and drawing, that the
# keyboard is the saver's (the hint, Escape, no key reaching the terminal,
# no compositor binding firing), that outputs that come or change are
# covered within a second, that swayidle starts one copy, that the dialog's
# test button shows the saver, and that a compositor without the layer
# shell (weston) gets fullscreen toplevels, says so, covers its output and
# draws.
# Usage: wayland_sway_test.sh TAMARO WAYLAND_POINTER
set -u
tamaro=$1
pointer=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/setups.sh"
compositor_user  # the configuration below names "$shared"
full_leak_stacks
export XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
unset DISPLAY QT_QPA_PLATFORM

cat >"$work/sway.conf" <<EOF
output * bg #00ff00 solid_color
output HEADLESS-1 pos 0 0
output HEADLESS-2 pos 1280 0 scale 2
workspace 1 output HEADLESS-1
default_border none
bindsym Mod1+Tab exec touch $shared/binding-fired
for_window [app_id="foot"] fullscreen enable
EOF

# The share of an output's pixels that are the background's green, in
# ten-thousandths rounded up (a single pixel counts), and a digest of its
# picture. grim's first picture of an output can be stale:
# callers poll.
shot() { grim -o "$1" "$work/shot.png" 2>/dev/null; }
green_share() {  # output
  shot "$1" || { echo -1; return; }
  convert "$work/shot.png" -fill black +opaque '#00ff00' -fill white -opaque '#00ff00' -format '%[fx:ceil(mean*10000)]' info:
}
colour_pixels() {  # output colour
  shot "$1" || { echo 0; return; }
  convert "$work/shot.png" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info:
}
digest() { shot "$1" && md5sum <"$work/shot.png" | cut -c1-32; }
size_of() { shot "$1" && identify -format '%wx%h' "$work/shot.png"; }

# Waits up to SECONDS for an output to show no green at all.
wait_covered() {  # output seconds
  local i
  for i in $(seq 1 $(($2 * 10))); do
    [ "$(green_share "$1")" = 0 ] && return 0
    sleep 0.1
  done
  return 1
}
# The picture of an output changes within three seconds (a pattern may
# wait a second after its title).
drawing() {  # output
  local a b i
  a=$(digest "$1")
  for i in $(seq 1 12); do
    sleep 0.25
    b=$(digest "$1")
    [ -n "$a" ] && [ "$a" != "$b" ] && return 0
  done
  return 1
}
type_keys() { wtype -s 150 "$@"; }
# Waits up to three seconds for the hint's colour on one of the outputs.
wait_hint() {  # output...
  local i output
  for i in $(seq 1 15); do
    for output in "$@"; do [ "$(colour_pixels "$output" '#000080')" -gt 1000 ] && return 0; done
    sleep 0.2
  done
  return 1
}

# A Wayland display that does not answer, and no X display: one line and
# status 1.
WAYLAND_DISPLAY="$work/no-such-display" "$tamaro" /s >"$work/nodisplay.out" 2>&1
status=$?
[ "$status" = 1 ] && [ "$(wc -l <"$work/nodisplay.out")" = 1 ] && grep -q "cannot open the Wayland display" "$work/nodisplay.out" ||
  fail "a Wayland display that does not answer gave status $status and: $(cat "$work/nodisplay.out")"

start_sway
# The seat has a keyboard throughout, as a desktop has: each wtype below
# brings a virtual keyboard of its own, and without one that stays the seat
# would lose its keyboard between them and clients would have to take it
# again before the next key.
wtype -s 3600000 -k Shift_L &
started_pids+=($!)
sleep 0.3

# A full-screen terminal that keeps what it is typed.
typed="$shared/typed"
: >"$typed" && chmod 666 "$typed"
"${as_user[@]}" env HOME="$shared" XDG_RUNTIME_DIR="$compositor_dir" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
  foot -- sh -c "stty -icanon -echo; exec cat >>'$typed'" >"$work/foot.log" 2>&1 &
terminal=$!
started_pids+=($terminal)
for i in $(seq 1 100); do
  swaymsg -t get_tree 2>/dev/null | grep -q '"app_id": "foot"' && break
  sleep 0.1
done
sleep 0.5
# Without the saver the keys and the binding work: the checks below can fail.
type_keys q
wait_line "$typed" q 3 || fail "the terminal did not get a key typed before the saver"
wtype -s 150 -M alt -k Tab -m alt
for i in $(seq 1 30); do [ -e "$shared/binding-fired" ] && break; sleep 0.1; done
[ -e "$shared/binding-fired" ] || fail "the Alt+Tab binding did not fire without the saver"
rm -f "$shared/binding-fired"

# The pointer (a virtual one, see below) rests on the second output, over
# which the saver will appear. (Where a pointer that appears is placed is
# the compositor's choice: it is placed before the saver starts.)
exec {moves}> >("$pointer" 1920 720 2>"$work/pointer.log")
sleep 0.3
echo "1400 100" >&"$moves"
sleep 0.3

# --- the saver on both outputs ---
log="$work/events.log"
TAMARO_EVENT_LOG="$log" TAMARO_SEED=5 "$tamaro" /s >"$work/saver.out" 2>&1 &
saver=$!
started_pids+=($saver)
wait_line "$log" "^presenter layer shell" 10 || fail "no layer-shell presenter: $(cat "$log" "$work/saver.out")"
wait_line "$log" "^monitors 2" 5 || fail "not two monitors"
for output in HEADLESS-1 HEADLESS-2; do
  wait_covered "$output" 3 || fail "$output is not covered: $(green_share "$output")/10000 green"
  drawing "$output" || fail "$output does not draw"
done
[ "$(size_of HEADLESS-2)" = 1280x720 ] || fail "the scale-2 output's picture is $(size_of HEADLESS-2)"
# One copy on a display: a second ends at once, drawing nothing.
TAMARO_EVENT_LOG="$work/second.log" timeout 5 "$tamaro" /s >"$work/second.out" 2>&1
status=$?
[ "$status" = 0 ] || fail "a second copy ended with status $status: $(cat "$work/second.out")"
[ "$(cat "$work/second.log")" = "another copy runs here: end" ] ||
  fail "a second copy did more than end: $(cat "$work/second.log")"

# The keyboard is the saver's.
type_keys a
wait_line "$log" "^hint shown" 3 || fail "a typed character brought no hint"
wait_hint HEADLESS-1 HEADLESS-2 || fail "the hint is not on screen"
type_keys b
wait_line "$log" "^hint closed" 3 || fail "a second character did not close the hint"
# Alt+Tab is a key like any other under the saver: it brings the hint, and
# the compositor's binding stays quiet.
wtype -s 150 -M alt -k Tab -m alt
wait_line "$log" "^hint shown" 3 2 || fail "Alt+Tab brought no hint"
sleep 0.5
[ -e "$shared/binding-fired" ] && fail "the Alt+Tab binding fired under the saver"
type_keys e
wait_line "$log" "^hint closed" 3 2 || fail "a character did not close the second hint"

# The pointer (a virtual one: the headless compositor has none) in a layout
# of 1920x720: the first output at 0,0, the second (scale 2: 640x360) right
# of it. Eleven moves on the second bring the hint there; the cursor is
# hidden over the saver and comes back on a move under the hint.
# (The pointer came to rest on the second output before the saver started:
# a resting pointer under a saver that appears is no move on it.)
for i in $(seq 1 10); do echo "$((1400 + 5 * i)) 100" >&"$moves"; sleep 0.05; done
sleep 0.3
[ "$(grep -c '^hint shown' "$log")" = 2 ] || fail "ten pointer moves brought the hint"
echo "1455 100" >&"$moves"
wait_line "$log" "^hint shown" 3 3 || fail "eleven pointer moves brought no hint: $(cat "$work/pointer.log")"
sleep 0.3
wait_hint HEADLESS-2 || fail "the hint is not on the output under the pointer"
[ "$(colour_pixels HEADLESS-1 '#000080')" = 0 ] || fail "the hint is on the output the pointer is not on"
# A move over the hint shows the cursor there (the move that brought the
# hint showed it already, as the system does on every move; the run had
# hidden it, as the log says): over the hint's plain left margin, at
# 1460,170 of the layout (360,340 in the second output's pixels), the cursor
# is drawn in the hint's colour.
[ "$(grep -c '^cursor hidden' "$log")" -ge 1 ] || fail "the cursor was never hidden"
echo "1460 170" >&"$moves"
sleep 0.3
grim -o HEADLESS-2 "$work/cursor.png"
[ "$(convert "$work/cursor.png" -crop 12x12+360+340 +repage -fill black -opaque '#000080' -fill white +opaque black \
      -format '%[fx:round(mean*w*h)]' info:)" -ge 10 ] || fail "the cursor does not show over the hint"
type_keys f
wait_line "$log" "^hint closed" 3 3 || fail "a character did not close the hint the pointer brought"
exec {moves}>&-

# An output that comes is covered and drawing within a second; so is one
# whose scale changes.
swaymsg create_output >/dev/null
wait_line "$log" "^monitors 3" 2 || fail "an added output got no window"
wait_covered HEADLESS-3 1 || fail "the added output is not covered within a second"
drawing HEADLESS-3 || fail "the added output does not draw"
swaymsg output HEADLESS-3 scale 2 >/dev/null
sleep 0.3
wait_covered HEADLESS-3 1 || fail "the output whose scale changed is not covered"
drawing HEADLESS-3 || fail "the output whose scale changed does not draw"
# An output switched off and on again is covered again. (sway keeps a
# disabled output's global; an output that goes for good cannot be made
# with the headless backend of this sway.)
swaymsg output HEADLESS-3 disable >/dev/null
sleep 0.3
drawing HEADLESS-1 || fail "the first output stopped drawing when another was switched off"
swaymsg output HEADLESS-3 enable >/dev/null
wait_covered HEADLESS-3 1 || fail "the output enabled again is not covered within a second"

# Escape in the hint ends the saver with status 0, and every surface goes.
type_keys c
wait_line "$log" "^hint shown" 3 4 || fail "no fourth hint"
type_keys -k Escape
for i in $(seq 1 50); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$saver" 2>/dev/null; then
  fail "Escape in the hint did not end the saver"
else
  wait "$saver"; status=$?
  [ "$status" = 0 ] || fail "the saver ended with status $status: $(cat "$work/saver.out")"
fi
sleep 0.3
for output in HEADLESS-2 HEADLESS-3; do
  [ "$(green_share "$output")" -gt 5000 ] || fail "$output still shows the saver after it ended"
done
# (the output added above took sway's focus: the terminal gets it back)
swaymsg '[app_id="foot"] focus' >/dev/null
type_keys z
wait_line "$typed" z 3 || fail "the terminal did not get a key typed after the saver: $(swaymsg -t get_seats; swaymsg -t get_tree | grep -E 'focused|app_id')"
[ "$(tr -d '\n' <"$typed")" = qz ] || fail "keys reached the terminal under the saver: it has \"$(cat "$typed")\""

# --- swayidle starts one copy once the desktop is idle ---
idle_log="$work/idle-events.log"
# (each copy it starts writes its process id first, the same as the saver's)
starts="$work/idle-starts"
swayidle -w timeout 1 "echo \$\$ >>'$starts'; exec env TAMARO_EVENT_LOG='$idle_log' TAMARO_SEED=3 '$tamaro' /s" \
  >"$work/swayidle.log" 2>&1 &
idle=$!
started_pids+=($idle)
wait_line "$idle_log" "^presenter layer shell" 10 || fail "swayidle did not start the saver: $(cat "$work/swayidle.log")"
sleep 3
[ "$(wc -l <"$starts")" = 1 ] || fail "swayidle started $(wc -l <"$starts") copies"
idle_saver=$(head -1 "$starts")
kill -0 "$idle_saver" 2>/dev/null || fail "the copy swayidle started is not running"
[ "$(grep -c '^presenter' "$idle_log")" = 1 ] || fail "more than one copy drew: $(cat "$idle_log")"
kill "$idle" 2>/dev/null
type_keys d
wait_line "$idle_log" "^hint shown" 3 || fail "the idle copy showed no hint"
type_keys -k Escape
for i in $(seq 1 50); do kill -0 "$idle_saver" 2>/dev/null || break; sleep 0.1; done
kill -0 "$idle_saver" 2>/dev/null && fail "the idle copy did not end on Escape"

# --- the dialog floats (its size is fixed), and a test button shows the
# saver on the layer surfaces (the terminal has had its checks and goes) ---
kill "$terminal" 2>/dev/null
sleep 0.3
dialog_log="$work/dialog-events.log"
# (a copy that has just ended may hold the one-copy lock a moment longer
# under the sanitizers: the dialog is started again while it says so)
for attempt in $(seq 1 10); do
  : >"$dialog_log"
  TAMARO_EVENT_LOG="$dialog_log" "$tamaro" /c >"$work/dialog.out" 2>&1 &
  dialog=$!
  started_pids+=($dialog)
  wait_line "$dialog_log" "^corner done\|^another copy runs here" 10
  grep -q "^another copy runs here" "$dialog_log" || break
  sleep 0.5
done
wait_line "$dialog_log" "^corner done" 1 || fail "the dialog did not show: $(cat "$dialog_log" "$work/dialog.out")"
sleep 0.3
[ "$(green_share HEADLESS-1)" -gt 5000 ] || fail "the dialog covers the output (not floating)"
type_keys -k Tab
type_keys -k Return
wait_line "$dialog_log" "^test " 3 || fail "a test button did not start the saver"
wait_covered HEADLESS-1 3 || fail "the saver from the dialog does not cover the first output"
wait_covered HEADLESS-2 3 || fail "the saver from the dialog does not cover the second output"
kill "$dialog" 2>/dev/null

# --- a compositor without the layer shell: fullscreen toplevels ---
if command -v weston >/dev/null; then
  if start_weston "$work/weston"; then
    # (its shell paints the background a moment after the socket is there)
    for i in $(seq 1 20); do
      weston_shot "$work/weston-before.png" &&
        [ "$(count_colour "$work/weston-before.png" 800x600+0+0 '#00ff00')" -gt 400000 ] && break
      sleep 0.25
    done
    [ "$(count_colour "$work/weston-before.png" 800x600+0+0 '#00ff00' 2>/dev/null)" -gt 400000 ] ||
      fail "weston's background is not green before the saver"
    fallback_log="$work/fallback-events.log"
    WAYLAND_DISPLAY="$weston_dir/wayland-w" TAMARO_EVENT_LOG="$fallback_log" timeout 10 "$tamaro" /s \
      >"$work/fallback.out" 2>&1 &
    fallback=$!
    started_pids+=($fallback)
    wait_line "$fallback_log" "^presenter xdg shell" 8 ||
      fail "no fullscreen toplevels under weston: $(cat "$fallback_log" "$work/fallback.out")"
    wait_line "$fallback_log" "^block " 8 || fail "the saver does not draw under weston"
    sleep 1
    weston_shot "$work/weston-saver.png"
    [ "$(count_colour "$work/weston-saver.png" 800x600+0+0 '#00ff00')" = 0 ] || fail "the saver does not cover weston's output"
    sleep 1
    weston_shot "$work/weston-later.png"
    [ "$(md5sum <"$work/weston-saver.png")" != "$(md5sum <"$work/weston-later.png")" ] ||
      fail "the saver does not draw on weston's output"
    grep -q "^window 0 unseen" "$fallback_log" && fail "weston's output was found unseen"
    kill "$fallback" 2>/dev/null
    # weston tells no client of idle time, and this test's bus has no GNOME:
    # idle start says so in one line and ends with 1.
    WAYLAND_DISPLAY="$weston_dir/wayland-w" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
      timeout 10 "$tamaro" --idle 5 >"$work/weston-idle.out" 2>&1
    status=$?
    [ "$status" = 1 ] && [ "$(wc -l <"$work/weston-idle.out")" = 1 ] &&
      grep -q "neither ext_idle_notifier_v1 nor org_kde_kwin_idle" "$work/weston-idle.out" ||
      fail "idle start under weston gave status $status and: $(cat "$work/weston-idle.out")"
  else
    echo "note: weston's headless backend does not start here; fallback not checked"
    cat "$work/weston.log"
  fi
fi

[ "$failed" = 0 ] && echo "wayland sway test: ok"
exit "$failed"
