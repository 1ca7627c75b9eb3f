#!/usr/bin/env bash
# What the running saver costs: CPU (its own and the X server's) and memory,
# beside a peer program measured over the same seconds on a display of its
# own of the same size.
#   bash bench/saver_cpu.sh TAMARO [SECONDS=250] [WxH=1920x1080] [MONITORS=1] [PEER-COMMAND]
# 250 seconds is one whole cycle of the nine blocks at 1920x1080. The peer
# command draws on the root window of its display, e.g.
#   /usr/libexec/xscreensaver/shadebobs -root
# Figures: share of one core over the run (from /proc/PID/stat), resident
# memory, and private memory split into dirty (the process's own: heap,
# stacks) and clean (pages of libraries and fonts no other process maps),
# from /proc/PID/smaps_rollup, with the highest of the samples taken every
# 10 seconds. The blocks the saver ran are listed from its event log; set
# TAMARO_SEED to a number to run the same blocks and pictures every time.
set -u
tamaro=$1
seconds=${2:-250}
size=${3:-1920x1080}
monitors=${4:-1}
peer=${5:-}
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"' EXIT

start_xvfb() {  # name screens: sets display_NAME and xpid_NAME
  local screens=() s
  for ((s = 0; s < $2; s++)); do screens+=(-screen "$s" "${size}x24"); done
  Xvfb -displayfd 3 "${screens[@]}" -nolisten tcp -noreset 3>"$work/$1.display" >/dev/null 2>&1 &
  pids+=("$!")
  eval "xpid_$1=$!"
  for _ in $(seq 1 100); do [ -s "$work/$1.display" ] && break; sleep 0.05; done
  eval "display_$1=:$(tr -d '[:space:]' <"$work/$1.display")"
}
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
memory() {  # pid: rss private_dirty private_clean (kB)
  awk '/^Rss:/ { r = $2 } /^Private_Dirty:/ { d = $2 } /^Private_Clean:/ { c = $2 } END { print r, d, c }' \
    "/proc/$1/smaps_rollup"
}

start_xvfb saver "$monitors"
mkdir -m 700 "$work/xdg"
DISPLAY=$display_saver XDG_RUNTIME_DIR=$work/xdg TAMARO_SEED=${TAMARO_SEED:-} TAMARO_EVENT_LOG=$work/events.log "$tamaro" /s >"$work/saver.out" 2>&1 &
saver=$!
pids+=("$saver")
if [ -n "$peer" ]; then
  start_xvfb peer 1
  DISPLAY=$display_peer $peer >"$work/peer.out" 2>&1 &
  peer_pid=$!
  pids+=("$peer_pid")
fi
sleep 2  # start-up is not part of the figure
hz=$(getconf CLK_TCK)
s0=$(date +%s.%N)
t0=$(ticks "$saver"); x0=$(ticks "$xpid_saver")
[ -n "$peer" ] && { p0=$(ticks "$peer_pid"); q0=$(ticks "$xpid_peer"); }
echo "second  tamaro: rss private-dirty private-clean (kB)${peer:+   peer: rss private-dirty private-clean}"
for ((i = 0; i < seconds; i += 10)); do
  step=$((seconds - i < 10 ? seconds - i : 10))
  sleep "$step"
  kill -0 "$saver" 2>/dev/null || { echo "the saver ended early"; cat "$work/saver.out"; exit 1; }
  line="$((i + step))  $(memory "$saver")"
  [ -n "$peer" ] && line="$line   $(memory "$peer_pid")"
  echo "$line" | tee -a "$work/memory"
done
s1=$(date +%s.%N)
t1=$(ticks "$saver"); x1=$(ticks "$xpid_saver")
[ -n "$peer" ] && { p1=$(ticks "$peer_pid"); q1=$(ticks "$xpid_peer"); }

echo "blocks run: $(grep -o '^block [0-9]' "$work/events.log" | cut -d' ' -f2 | tr '\n' ' ')"
awk -v t0="$t0" -v t1="$t1" -v x0="$x0" -v x1="$x1" -v hz="$hz" -v s0="$s0" -v s1="$s1" -v size="$size" \
  -v n="$monitors" -v p0="${p0:-0}" -v p1="${p1:-0}" -v q0="${q0:-0}" -v q1="${q1:-0}" -v peer="$peer" '
  BEGIN {
    wall = s1 - s0
    saver = 100 * (t1 - t0) / hz / wall; xs = 100 * (x1 - x0) / hz / wall
    printf "tamaro /s on %d monitor(s) of %s over %.0f s: %.2f%% of one core + X server %.2f%% = %.2f%%\n",
           n, size, wall, saver, xs, saver + xs
    if (peer != "") {
      pc = 100 * (p1 - p0) / hz / wall; px = 100 * (q1 - q0) / hz / wall
      printf "peer (%s) over the same seconds: %.2f%% + X server %.2f%% = %.2f%%\n", peer, pc, px, pc + px
      if (pc + px > 0) printf "tamaro / peer: %.2f\n", (saver + xs) / (pc + px)
    }
  }'
awk '{ if ($2 > r) r = $2; if ($3 > d) d = $3; if ($4 > c) c = $4; if (NR == 1) r1 = $2 }
     END { printf "tamaro memory (highest sample): resident %.1f MB (first sample %.1f MB), private dirty %.1f MB, private clean %.1f MB\n",
           r / 1024, r1 / 1024, d / 1024, c / 1024 }' "$work/memory"
if [ -n "$peer" ]; then
  awk '{ if ($5 > r) r = $5; if ($6 > d) d = $6; if ($7 > c) c = $7 }
       END { printf "peer memory (highest sample): resident %.1f MB, private dirty %.1f MB, private clean %.1f MB\n",
             r / 1024, d / 1024, c / 1024 }' "$work/memory"
fi
grep -q '^presenter' "$work/events.log" && echo "$(grep -m1 '^presenter' "$work/events.log")"
