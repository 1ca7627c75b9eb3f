#!/usr/bin/env bash
# What the saver costs when nobody sees its picture, beside the same seconds
# seen: on a sway nested in a headless sway (two outputs, each a window of
# the outer sway), first with both outputs shown, then with both hidden in
# the outer sway's scratchpad (their compositor stops repainting them, as it
# does a monitor that is off). CPU from /proc/PID/stat: the saver's and the
# inner compositor's.
#   bash bench/unseen_cpu.sh TAMARO [SECONDS=60]
set -u
tamaro=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/displays/setups.sh"  # the work folder, its cleanup, the compositors
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
unset DISPLAY QT_QPA_PLATFORM
compositor_user
echo 'output * bg #00ff00 solid_color' >"$work/sway.conf"
start_sway
echo 'output * bg #0000ff solid_color' >"$work/inner.conf"
start_nested_sway
inner_sway=${started_pids[-1]}
for _ in $(seq 1 100); do swaymsg -t get_tree | grep -q '"wlroots - WL-2"' && break; sleep 0.05; done
mkdir -m 700 "$work/xdg"
XDG_RUNTIME_DIR=$work/xdg TAMARO_SEED=2 TAMARO_EVENT_LOG=$work/events.log "$tamaro" /s >"$work/saver.out" 2>&1 &
saver=$!
started_pids+=("$saver")
sleep 3
hz=$(getconf CLK_TCK)
measure() {  # what
  local s0 t0 c0 s1 t1 c1
  s0=$(date +%s.%N); t0=$(ticks "$saver"); c0=$(ticks "$inner_sway")
  sleep "$seconds"
  s1=$(date +%s.%N); t1=$(ticks "$saver"); c1=$(ticks "$inner_sway")
  awk -v w="$1" -v t0="$t0" -v t1="$t1" -v c0="$c0" -v c1="$c1" -v s0="$s0" -v s1="$s1" -v hz="$hz" 'BEGIN {
    wall = s1 - s0
    printf "%s over %.0f s: tamaro %.2f%% of one core, its compositor %.2f%%\n", w, wall,
           100 * (t1 - t0) / hz / wall, 100 * (c1 - c0) / hz / wall }'
}
measure "both outputs seen"
swaymsg '[title="wlroots - WL-1"] move scratchpad' >/dev/null
swaymsg '[title="wlroots - WL-2"] move scratchpad' >/dev/null
sleep 3
grep '^window' "$work/events.log" | tr '\n' ' '; echo
measure "both outputs unseen"
