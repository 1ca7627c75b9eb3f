#!/usr/bin/env bash
# CPU and memory of the running saver: starts its own Xvfb with MONITORS
# screens of WxH, runs `tamaro /s` for SECONDS and reads /proc: the share of
# one core the saver and the X server used, and the saver's resident memory
# sampled every 10 seconds.
#   bash bench/saver_cpu.sh build/release/tamaro [SECONDS=60] [WxH=1920x1080] [MONITORS=1]
set -u
tamaro=$1
seconds=${2:-60}
size=${3:-1920x1080}
monitors=${4:-1}
. "$(dirname "$0")/../tests/x11_lib.sh"
start_x "${size%x*}" "${size#*x}" "$monitors"

"$tamaro" /s >"$work/out" 2>&1 &
pid=$!
started_pids+=("$pid")
sleep 2  # start-up is not part of the figure
ticks() { awk '{print $14 + $15}' "/proc/${1:-$pid}/stat"; }
rss() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
x0=$(ticks "$x_pid")
s0=$(date +%s.%N)
echo "second rss_kb"
for ((i = 0; i < seconds; i += 10)); do
  step=$((seconds - i < 10 ? seconds - i : 10))
  sleep "$step"
  kill -0 "$pid" 2>/dev/null || { echo "the saver ended early"; cat "$work/out"; exit 1; }
  echo "$((i + step)) $(rss)"
done
t1=$(ticks)
x1=$(ticks "$x_pid")
s1=$(date +%s.%N)
awk -v t0="$t0" -v t1="$t1" -v x0="$x0" -v x1="$x1" -v hz="$hz" -v s0="$s0" -v s1="$s1" -v size="$size" -v n="$monitors" \
  'BEGIN { printf "tamaro /s on %d monitor(s) of %s: %.2f%% of one core, the X server %.2f%%, over %.0f s\n",
           n, size, 100 * (t1 - t0) / hz / (s1 - s0), 100 * (x1 - x0) / hz / (s1 - s0), s1 - s0 }'
