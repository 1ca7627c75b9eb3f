#!/usr/bin/env bash
# Idle start ("tamaro --idle 2") on a desktop of the test's own, by the source
# of idle notices that desktop has:
#   mutter  GNOME's idle monitor on a headless Mutter's session bus
#   sway    a headless sway's: org_kde_kwin_idle on sway 1.7 (Debian 12),
#           ext_idle_notifier_v1 from sway 1.8 on (Debian 13's 1.10)
#   kwin    ext_idle_notifier_v1 of a headless KWin
#   x11     the MIT-SCREEN-SAVER idle time of an Xvfb
#   gnome-x11  GNOME's idle monitor of a Mutter managing an Xvfb's windows
# Checks that the mode names its source, starts the saver once when the idle
# time has passed since the last key (not while a window holds idle back on
# sway and KWin, nor while GNOME's session manager says idle is inhibited), and not again while the session stays
# idle; that a key brings the hint and Escape ends the saver; that a second
# idle period starts it again; and how the mode ends: ended by the session
# (status 0), or its compositor, X server (within a second), idle monitor or
# bus gone (one line, status 1), the saver with it either way. On X11, a key
# right after each idle reading at the shortest idle time ends the period. Where the desktop takes no keys from the test (KWin),
# the saver is started once and the mode ended.
# Usage: idle_start_test.sh TAMARO mutter|sway|kwin|x11|gnome-x11 WAYLAND_INHIBIT
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/setups.sh"
full_leak_stacks
kind=$2
inhibit=${3:-}
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS

# Bad idle times need no display: one line, status 2.
for time in 0 25h 10x ""; do
  "$1" --idle "$time" >"$work/bad.out" 2>&1
  status=$?
  [ "$status" = 2 ] && [ "$(wc -l <"$work/bad.out")" = 1 ] ||
    fail "--idle \"$time\" gave status $status and: $(cat "$work/bad.out")"
done

log="$work/events.log"
tamaro=$(realpath "$1")
run=()  # how the mode is run (as the desktop's user where it needs to be)
case $kind in
  mutter)
    compositor_user
    tamaro=$(user_copy "$1")
    start_gnome mutter 1280 720
    start_gnome_driver
    log="$shared/events.log"
    run=("${as_user[@]}" "${gnome_env[@]}" TAMARO_EVENT_LOG="$log")
    key() { ask tap "$1"; }
    source_name=org.gnome.Mutter.IdleMonitor
    ;;
  sway)
    compositor_user
    printf 'output * bg #00ff00 solid_color\n' >"$work/sway.conf"
    start_sway
    export XDG_RUNTIME_DIR="$work/xdg"
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    # The seat keeps a keyboard between the keys typed below.
    wtype -s 3600000 -k Shift_L &
    started_pids+=($!)
    sleep 0.3
    run=(env TAMARO_EVENT_LOG="$log")
    key() { if [ "$1" = Escape ]; then wtype -k Escape; else wtype "$1"; fi; }
    source_name=ext_idle_notifier_v1
    case "$(sway --version)" in *" 1.7"*) source_name=org_kde_kwin_idle ;; esac
    ;;
  kwin)
    start_kwin 1280 720 1 1
    export XDG_RUNTIME_DIR="$work/xdg"
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    run=(env TAMARO_EVENT_LOG="$log")
    key=
    source_name=ext_idle_notifier_v1
    ;;
  x11)
    # Without the extension the mode cannot tell idle: one line, status 1.
    XVFB_OPTIONS="-extension MIT-SCREEN-SAVER" start_x 640 480
    "$tamaro" --idle 2 >"$work/noext.out" 2>&1
    status=$?
    [ "$status" = 1 ] && [ "$(wc -l <"$work/noext.out")" = 1 ] && grep -q MIT-SCREEN-SAVER "$work/noext.out" ||
      fail "an X display without MIT-SCREEN-SAVER gave status $status and: $(cat "$work/noext.out")"
    kill "$x_pid"; wait "$x_pid" 2>/dev/null
    start_x 640 480
    run=(env TAMARO_EVENT_LOG="$log")
    key() { xdotool key "$1"; }
    source_name=MIT-SCREEN-SAVER
    ;;
  gnome-x11)
    # GNOME under X11: Mutter as the window manager, in a session bus of its
    # own; the idle monitor comes before the X server's idle time.
    start_x 1024 768
    printf '#!/bin/bash\necho "$DBUS_SESSION_BUS_ADDRESS" >"$1.new" && mv "$1.new" "$1"\nexec mutter --x11 --replace\n' \
      >"$work/mutter-x11.sh"
    setsid dbus-run-session -- bash "$work/mutter-x11.sh" "$work/bus" >"$work/mutter.log" 2>&1 &
    mutter_group=$!
    started_pids+=(-"$mutter_group")
    for i in $(seq 1 100); do
      if [ -s "$work/bus" ]; then
        DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
        export DBUS_SESSION_BUS_ADDRESS
        gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner \
          org.gnome.Mutter.IdleMonitor 2>/dev/null | grep -q true && break
      fi
      sleep 0.1
    done
    run=(env TAMARO_EVENT_LOG="$log")
    key() { xdotool key "$1"; }
    source_name=org.gnome.Mutter.IdleMonitor
    ;;
  *) echo "usage: idle_start_test.sh TAMARO mutter|sway|kwin|x11|gnome-x11"; exit 2 ;;
esac
# On sway and KWin a window that holds idle back (a video player's, say)
# stands from before the mode starts.
inhibitor=
if [ "$kind" = sway ] || [ "$kind" = kwin ]; then
  "$inhibit" >"$work/inhibit.out" 2>&1 &
  inhibitor=$!
  started_pids+=($inhibitor)
  wait_line "$work/inhibit.out" "^inhibiting" 5 || fail "no window holds idle back: $(cat "$work/inhibit.out")"
fi

"${run[@]}" "$tamaro" --idle 2 >"$work/idle.out" 2>&1 &
idle=$!
started_pids+=($idle)
# The savers the mode runs (other tests may run this build beside it).
savers() { pgrep -P "$idle" -f -x "$tamaro /s"; }
wait_line "$log" "^waiting for 2 s idle by $source_name\$" 10 ||
  fail "the mode does not wait by $source_name: $(cat "$log" "$work/idle.out")"

# While a window holds idle back the compositor says nothing, and nothing
# starts; once it goes, the next idle period starts the saver.
if [ -n "$inhibitor" ]; then
  [ "$(type -t key)" = function ] && key Shift_L
  sleep 4
  grep -q "^idle$" "$log" && fail "idle was said while a window held it back: $(cat "$log")"
  kill "$inhibitor"
fi
# Where GNOME's session manager says something holds idle back (a video
# playing), the idle period starts no saver.
if [ "$kind" = mutter ]; then
  ask inhibit-idle on
  key Shift_L
  wait_line "$log" "^idle inhibited" 8 || fail "an inhibited idle period was not said: $(cat "$log")"
  grep -q "^saver started" "$log" && fail "the saver started while idle was inhibited"
  ask inhibit-idle off
fi

# The saver starts once the idle time has passed since the last key.
if [ "$(type -t key)" = function ]; then
  sleep 0.5
  key Shift_L
  keyed=$(date +%s%N)
  wait_line "$log" "^saver started" 8 || fail "the saver did not start after 2 s idle: $(cat "$log")"
  after=$((($(date +%s%N) - keyed) / 1000000))
  [ "$after" -ge 1500 ] || fail "the saver started $after ms after a key, before the idle time"
else
  wait_line "$log" "^saver started" 8 || fail "the saver did not start after 2 s idle: $(cat "$log")"
fi
wait_line "$log" "^block " 5 || fail "the started saver does not draw: $(cat "$log" "$work/idle.out")"
sleep 3
[ "$(grep -c "^saver started" "$log")" = 1 ] && [ "$(grep -c "^start$" "$log")" = 1 ] ||
  fail "the saver was started more than once in one idle period: $(cat "$log")"
[ "$(savers | wc -l)" = 1 ] || fail "$(savers | wc -l) savers run"

if [ "$(type -t key)" = function ]; then
  # A key brings the hint, Escape ends the saver; the next idle period
  # starts it again.
  key a
  wait_line "$log" "^hint shown" 3 || fail "a key brought no hint"
  key Escape
  wait_line "$log" "^saver ended with status 0" 5 || fail "Escape did not end the saver: $(cat "$log")"
  wait_line "$log" "^saver started" 8 2 || fail "a second idle period did not start the saver: $(cat "$log")"
  wait_line "$log" "^block " 5 2 || fail "the second saver does not draw"
fi

# How the mode ends: its source gone, or ended by the session.
saver=$(savers | head -1)
[ -n "$saver" ] || fail "no saver runs before the mode ends"
case $kind in
  mutter)
    # The session bus goes away.
    kill "$(pgrep -g "$gnome_group" -x dbus-daemon | head -1)"
    wait_exit "$idle" 10 || fail "the mode did not end when the session bus went away"
    gone=bus ;;
  sway)
    kill "$sway_pid"
    wait_exit "$idle" 10 || fail "the mode did not end when the compositor went away"
    gone=compositor ;;
  gnome-x11)
    # The window manager ends; the bus stays.
    kill "$(pgrep -g "$mutter_group" -x mutter)"
    wait_exit "$idle" 10 || fail "the mode did not end when GNOME's idle monitor went away"
    grep -q "idle monitor left the session bus" "$work/idle.out" || fail "the mode did not say the idle monitor left"
    gone="idle monitor" ;;
  x11)
    # The X server goes away: the mode sees it at once, not at its next
    # reading of the idle time.
    kill "$x_pid"
    gone_at=$(date +%s%N)
    wait_exit "$idle" 5 || fail "the mode did not end when its X server went away"
    after=$((($(date +%s%N) - gone_at) / 1000000))
    [ "$after" -le 1000 ] || fail "the mode ended $after ms after its X server, not within a second"
    x_pid=
    gone="X server" ;;
  *)
    kill "$idle"
    wait_exit "$idle" 5 || fail "the mode did not end on SIGTERM"
    gone= ;;
esac
if [ -n "$gone" ]; then
  # (the saver's own words, if it says any as it goes, begin "tamaro: ")
  [ "$exit_status" = 1 ] && [ "$(grep -c "^tamaro --idle: " "$work/idle.out")" = 1 ] ||
    fail "with its $gone gone the mode ended with status $exit_status and: $(cat "$work/idle.out")"
else
  [ "$exit_status" = 0 ] || fail "the mode ended with status $exit_status on SIGTERM: $(cat "$work/idle.out")"
fi
for i in $(seq 1 50); do kill -0 "${saver:-0}" 2>/dev/null || break; sleep 0.1; done
kill -0 "${saver:-0}" 2>/dev/null && fail "the saver outlived the mode"

# At the shortest idle time, a key right after an idle reading ends that
# idle period, every time, though the next reading may find the idle time
# past again.
if [ "$kind" = x11 ]; then
  start_x 640 480
  short_log="$work/short.log"
  TAMARO_EVENT_LOG="$short_log" "$tamaro" --idle 1 >"$work/short.out" 2>&1 &
  idle=$!
  started_pids+=($idle)
  for try in 1 2 3 4 5; do
    wait_line "$short_log" "^idle$" 5 "$try" || { fail "no idle reading $try at --idle 1: $(cat "$short_log")"; break; }
    sleep 0.03
    xdotool key Shift_L
    wait_line "$short_log" "^active$" 5 "$try" ||
      { fail "the key right after idle reading $try ended no idle period: $(cat "$short_log")"; break; }
  done
  log=$short_log
fi

finish "idle_start_$kind" "$log" "$work/idle.out"
