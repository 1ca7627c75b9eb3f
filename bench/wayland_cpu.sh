#!/usr/bin/env bash
# What the saver costs on a Wayland desktop, beside the same pixels on X11,
# measured over the same seconds: a headless sway with two 1280x720 outputs
# (the saver's CPU and sway's), and an Xvfb with two 1280x720 screens (the
# saver's CPU and the X server's). Both savers run the same seed.
#   bash bench/wayland_cpu.sh TAMARO [SECONDS=60] [SEED=2]
# Figures: share of one core over the run, from /proc/PID/stat.
set -u
tamaro=$1
seconds=${2:-60}
seed=${3:-2}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/displays/setups.sh"  # the work folder, its cleanup, the headless sway
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

echo 'output * bg #00ff00 solid_color' >"$work/sway.conf"
start_sway
mkdir -m 700 "$work/xdg-wayland" "$work/xdg-x11"
XDG_RUNTIME_DIR=$work/xdg-wayland TAMARO_SEED=$seed TAMARO_EVENT_LOG=$work/wayland.log "$tamaro" /s \
  >"$work/wayland.out" 2>&1 &
wayland_saver=$!
started_pids+=("$wayland_saver")

Xvfb -displayfd 3 -screen 0 1280x720x24 -screen 1 1280x720x24 -nolisten tcp -noreset 3>"$work/x.display" \
  >/dev/null 2>&1 &
xvfb=$!
started_pids+=("$xvfb")
for _ in $(seq 1 100); do [ -s "$work/x.display" ] && break; sleep 0.05; done
env -u WAYLAND_DISPLAY DISPLAY=":$(tr -d '[:space:]' <"$work/x.display")" XDG_RUNTIME_DIR=$work/xdg-x11 \
  TAMARO_SEED=$seed TAMARO_EVENT_LOG=$work/x11.log "$tamaro" /s >"$work/x11.out" 2>&1 &
x11_saver=$!
started_pids+=("$x11_saver")

sleep 3  # start-up is not part of the figure
for log in wayland x11; do
  grep -q '^monitors 2' "$work/$log.log" || { echo "the $log saver is not on two monitors"; cat "$work/$log".*; exit 1; }
done
hz=$(getconf CLK_TCK)
s0=$(date +%s.%N)
w0=$(ticks "$wayland_saver"); c0=$(ticks "$sway_pid"); x0=$(ticks "$x11_saver"); v0=$(ticks "$xvfb")
sleep "$seconds"
s1=$(date +%s.%N)
w1=$(ticks "$wayland_saver"); c1=$(ticks "$sway_pid"); x1=$(ticks "$x11_saver"); v1=$(ticks "$xvfb")
for pid in "$wayland_saver" "$x11_saver"; do
  kill -0 "$pid" 2>/dev/null || { echo "a saver ended early"; cat "$work"/*.out; exit 1; }
done
echo "wayland presenter: $(grep -m1 '^presenter' "$work/wayland.log"); x11: $(grep -m1 '^presenter' "$work/x11.log")"
awk -v hz="$hz" -v s0="$s0" -v s1="$s1" -v w0="$w0" -v w1="$w1" -v c0="$c0" -v c1="$c1" -v x0="$x0" -v x1="$x1" \
  -v v0="$v0" -v v1="$v1" '
  function share(a, b) { return 100 * (b - a) / hz / (s1 - s0) }
  BEGIN {
    w = share(w0, w1); c = share(c0, c1); x = share(x0, x1); v = share(v0, v1)
    printf "two 1280x720 outputs over %.0f s, share of one core:\n", s1 - s0
    printf "  sway:  tamaro %.2f%% + sway %.2f%% = %.2f%% (%.2f%% an output)\n", w, c, w + c, (w + c) / 2
    printf "  X11:   tamaro %.2f%% + Xvfb %.2f%% = %.2f%% (%.2f%% an output)\n", x, v, x + v, (x + v) / 2
    if (x + v > 0) printf "  sway / X11: %.2f\n", (w + c) / (x + v)
  }'
