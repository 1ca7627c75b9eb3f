#!/usr/bin/env bash
# The saver under GNOME Shell: a headless GNOME Shell of its own, whose
# compositor has no layer shell, so the saver shows a fullscreen toplevel on
# each of its two monitors (1280x720, and 800x600 to its right).
# Keys go in through Mutter's remote-desktop API and pictures come from the
# shell's screenshot call (gnome_session.py). A maximized terminal with a
# green background stands on the first monitor. Checks that both monitors
# are covered, panel and all, and drawing; that the hint stands at the centre of the monitor;
# that Super and Alt+Tab reach neither the overview nor the window switcher
# once the user has allowed the shortcuts to be held back; that no key typed
# under the saver reaches the terminal; and that Escape in the hint ends the
# saver with status 0 and its window goes.
# Usage: gnome_shell_test.sh TAMARO
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/setups.sh"
full_leak_stacks
compositor_user
tamaro=$(user_copy "$1")
# The desktop entry as installed; the shell finds its program on its PATH.
gnome_path=$(dirname "$tamaro")
mkdir -p "$work/data/applications"
cp "$here/../../data/tamaro.desktop" "$work/data/applications/"
start_gnome gnome-shell 1280 720 800x600

start_gnome_driver
ask overview off
shot() { ask shot "$shared/shot.png" && cp "$shared/shot.png" "$work/$1.png"; }
pixels() {  # name geometry colour
  count_colour "$work/$1.png" "$2" "$3"
}

# A maximized terminal below the panel that keeps what it is typed.
typed="$shared/typed"
: >"$typed" && chmod 666 "$typed"
as_gnome_user foot -m -o colors.background=00ff00 -- sh -c "stty -icanon -echo; exec cat >>'$typed'" \
  >"$work/foot.log" 2>&1 &
started_pids+=($!)
for i in $(seq 1 50); do
  shot desktop && [ "$(pixels desktop 1280x720+0+0 '#00ff00')" -gt 400000 ] && break
  sleep 0.2
done
[ "$(pixels desktop 1280x720+0+0 '#00ff00')" -gt 400000 ] || fail "the terminal did not show"
# The second monitor shows the desktop's background (a colour on GNOME 43,
# Debian's picture on GNOME 48): a picture counts as the desktop there where
# its pixels are the same as in this one.
second=800x600+1280+0
[ "$(pixels desktop "$second" '#00ff00')" = 0 ] || fail "the second monitor shows the terminal"
desktop_there() {  # name
  local differ
  convert "$work/desktop.png" -alpha off -crop "$second" +repage "$work/second-desktop.png"
  convert "$work/$1.png" -alpha off -crop "$second" +repage "$work/second-$1.png"
  differ=$(compare -metric AE "$work/second-desktop.png" "$work/second-$1.png" null: 2>&1)
  echo $((480000 - ${differ%% *}))
}
# Without the saver the keys and Super work: the checks below can fail.
# (GNOME 48 now and then enters its overview at the end of its start, after
# it was told to leave it: the keys would go to the overview's search.)
ask "overview?"
if [ "$answer" = "overview on" ]; then
  ask overview off
  sleep 0.5
fi
ask tap q
wait_line "$typed" q 3 || fail "the terminal did not get a key typed before the saver"
# The overview's state is asked until it is what is awaited (up to three
# seconds: a busy shell takes its time over the key and the animation).
overview_becomes() {  # on|off
  local i
  for i in $(seq 1 15); do
    ask "overview?"
    [ "$answer" = "overview $1" ] && return 0
    sleep 0.2
  done
  return 1
}
ask tap Super_L
overview_becomes on || fail "Super did not open the overview without the saver: $answer"
ask overview off
overview_becomes off || fail "the overview did not close: $answer"
sleep 0.5
# What the user's "Allow" in the shell's dialog keeps for the saver.
ask grant-shortcuts tamaro.desktop

# --- the saver ---
log="$shared/events.log"
as_gnome_user env TAMARO_EVENT_LOG="$log" TAMARO_SEED="$title_seed" "$tamaro" /s >"$work/saver.out" 2>&1 &
saver=$!
started_pids+=($saver)
wait_line "$log" "^presenter xdg shell" 10 || fail "no fullscreen toplevel: $(cat "$log" "$work/saver.out")"
wait_line "$log" "^input held" 5 || fail "the saver's window did not get the keyboard"
# Covered, the panel too: no green anywhere, and the block's cyan title
# where the panel's "Activities" stands.
covered=
for i in $(seq 1 20); do
  shot saver
  if [ "$(pixels saver 1280x720+0+0 '#00ff00')" = 0 ] && [ "$(count_colour "$work/saver.png" 200x24+0+0 '#00FFFF' 25)" -ge 20 ]; then
    covered=yes; break
  fi
  sleep 0.2
done
[ -n "$covered" ] || fail "the monitor is not covered: $(pixels saver 1280x720+0+0 '#00ff00') green pixels, no title over the panel"
wait_line "$log" "^monitors 2" 1 || fail "not two monitors: $(cat "$log")"
[ "$(desktop_there saver)" -lt 1000 ] ||
  fail "the second monitor is not covered: $(desktop_there saver) pixels of the desktop"
sleep 1.5
shot saver-later
for monitor in 1280x720+0+0 "$second"; do
  [ "$(convert "$work/saver.png" -crop "$monitor" +repage rgb:- | md5sum)" != \
    "$(convert "$work/saver-later.png" -crop "$monitor" +repage rgb:- | md5sum)" ] || fail "the monitor at $monitor does not draw"
done

# The hint: at the centre of the first monitor (the pointer's), on a
# character.
ask tap a
wait_line "$log" "^hint shown" 3 || fail "a typed character brought no hint"
sleep 0.3
shot hint
centre=$(pixels hint 340x80+470+320 '#000080')
all=$(pixels hint 2080x720+0+0 '#000080')
[ "$centre" -ge 5000 ] && [ $((all - centre)) -lt 500 ] ||
  fail "the hint is not at the centre: $centre of its pixels there, $((all - centre)) elsewhere"
ask tap b
wait_line "$log" "^hint closed" 3 || fail "a second character did not close the hint"

# Super and Alt+Tab are the saver's: no overview, no window switcher (the
# keyboard stays with the saver's window). Each is a key like any other
# there: it brings the hint, or closes it.
shown() { grep -c "^hint shown" "$log"; }
hint_up() { [ "$(shown)" -gt "$(grep -c "^hint closed" "$log")" ]; }
ask tap Super_L
wait_line "$log" "^hint shown" 3 2 || fail "Super brought no hint"
ask "overview?"
[ "$answer" = "overview off" ] || fail "Super opened the overview over the saver"
hint_up && ask tap d
count=$(shown)
held=$(grep -c "^input" "$log")
ask press Alt_L
ask tap Tab
ask release Alt_L
wait_line "$log" "^hint shown" 3 $((count + 1)) || fail "Alt+Tab brought no hint"
sleep 0.5
[ "$(grep -c "^input" "$log")" = "$held" ] && [ "$(grep "^input" "$log" | tail -1)" = "input held" ] ||
  fail "the keyboard left the saver's windows: $(cat "$log")"
ask "overview?"
[ "$answer" = "overview off" ] || fail "Alt+Tab opened the overview"

# Escape in the hint ends the saver with status 0, and its window goes.
if ! hint_up; then
  count=$(shown)
  ask tap c
  wait_line "$log" "^hint shown" 3 $((count + 1)) || fail "no hint for Escape"
fi
ask tap Escape
wait_exit "$saver" 5 || fail "Escape in the hint did not end the saver"
[ "$exit_status" = 0 ] || fail "the saver ended with status $exit_status: $(cat "$work/saver.out")"
# (the shell repaints in its own time: up to three seconds)
desktop_back() { shot after && [ "$(pixels after 1280x720+0+0 '#00ff00')" -gt 400000 ] && [ "$(desktop_there after)" -gt 400000 ]; }
within 3 desktop_back || fail "the saver's windows are still on the monitors"
ask tap z
wait_line "$typed" z 3 || fail "the terminal did not get a key typed after the saver"
[ "$(tr -d '\n' <"$typed")" = qz ] || fail "keys reached the terminal under the saver: it has \"$(cat "$typed")\""

finish gnome_shell "$log" "$work/saver.out"
