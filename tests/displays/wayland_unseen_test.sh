#!/usr/bin/env bash
# A picture nobody sees: the saver on a sway nested in a headless sway, one
# inner output per window of the outer sway. Hiding one of those windows
# (the outer scratchpad) leaves that output repainted by no one: the saver
# says its window is unseen, presents nothing there (the check leaves room
# for a commit or so already on its way) and draws on the other; shown
# again, the window is seen and draws within a second.
# Usage: wayland_unseen_test.sh TAMARO
set -u
tamaro=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/setups.sh"
unset DISPLAY QT_QPA_PLATFORM
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
compositor_user
echo 'output * bg #00ff00 solid_color' >"$work/sway.conf"
start_sway
echo 'output * bg #0000ff solid_color' >"$work/inner.conf"
start_nested_sway
outer() { SWAYSOCK=$SWAYSOCK swaymsg "$@" >/dev/null; }
for _ in $(seq 1 100); do
  swaymsg -t get_tree | grep -q '"wlroots - WL-2"' && break
  sleep 0.05
done
export XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The requests the saver sends, to count its commits on each surface.
log="$work/events.log"
WAYLAND_DEBUG=client TAMARO_EVENT_LOG="$log" TAMARO_SEED=5 "$tamaro" /s >"$work/saver.out" 2>"$work/requests" &
saver=$!
started_pids+=($saver)
wait_line "$log" "^monitors 2" 10 || fail "not two outputs: $(cat "$log")"
wait_line "$log" "^block .* on 1" 10 || fail "the second output does not draw"
# The second window's surface: the second one given a layer surface.
# (libwayland's debug lines name an object interface@id before 1.23,
# interface#id since.)
surface=$(grep -o 'get_layer_surface(new id zwlr_layer_surface_v1[@#][0-9]*, wl_surface[@#][0-9]*' "$work/requests" |
  sed -n 2p | grep -o 'wl_surface[@#][0-9]*$')
[ -n "$surface" ] || fail "no layer surface for the second output"
commits() { grep -c -- "-> $surface\.commit(" "$work/requests"; }
# The outer sway may show the inner output's window a moment after the saver
# starts on it (found unseen, then seen): wait for the drawing, not the start.
for _ in $(seq 1 100); do
  [ "$(commits)" -gt 5 ] && break
  sleep 0.05
done
[ "$(commits)" -gt 5 ] || fail "the second output's surface is not drawn ($(commits) commits)"

# Hidden: unseen within two seconds, then nothing presented there (no more
# than a commit a second, to leave room for one on its way), while the first
# output draws on.
unseen_before=$(grep -c "^window 1 unseen" "$log")
outer '[title="wlroots - WL-2"] move scratchpad'
wait_line "$log" "^window 1 unseen" 4 $((unseen_before + 1)) || fail "the hidden output's window was not found unseen"
grep -q "^window 0 unseen" "$log" && fail "the output still shown was found unseen"
sleep 0.5
before=$(commits) first_before=$(grep -c '^block [0-9]$' "$log")
sleep 3
after=$(commits)
[ $((after - before)) -le 3 ] || fail "$((after - before)) commits in three seconds to the output nobody sees"
kill -0 "$saver" 2>/dev/null || fail "the saver ended"

# Shown again: seen and drawing within a second.
seen_before=$(grep -c "^window 1 seen" "$log")
outer '[title="wlroots - WL-2"] scratchpad show'
wait_line "$log" "^window 1 seen" 2 $((seen_before + 1)) || fail "the output shown again was not seen again"
before=$(commits)
sleep 1
[ $(($(commits) - before)) -ge 5 ] || fail "the output shown again does not draw: $(($(commits) - before)) commits in a second"
[ "$(grep -c '^block [0-9]$' "$log")" -ge "$first_before" ] || fail "the first output's run was lost"

finish wayland_unseen "$log" "$work/saver.out"
