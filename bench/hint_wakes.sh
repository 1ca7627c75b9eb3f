#!/usr/bin/env bash
# What the saver costs while its hint is up, beside the same seconds of
# drawing: CPU (from /proc/PID/stat) and wakes (the voluntary context
# switches of all its threads), on an Xvfb display of its own.
#   bash bench/hint_wakes.sh TAMARO [OTHER-TAMARO]
# With a second program (an earlier build, say) both are measured in turn
# on the same display size.
set -u
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"' EXIT

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }
wait_line() {  # file pattern
  for _ in $(seq 1 100); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

measure() {  # tamaro
  local display xvfb saver log=$work/events.log s0 t0 s1 t1 s1b t1b s2 t2
  : >"$log"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  display=:$(tr -d '[:space:]' <"$work/display")
  mkdir -p -m 700 "$work/xdg"
  DISPLAY=$display XDG_RUNTIME_DIR=$work/xdg TAMARO_SEED=7 TAMARO_EVENT_LOG=$log "$1" /s >/dev/null 2>&1 &
  saver=$!
  pids+=("$saver")
  wait_line "$log" '^block' || { echo "$1 drew nothing"; exit 1; }
  sleep 1
  s0=$(switches "$saver"); t0=$(ticks "$saver")
  sleep 4
  s1=$(switches "$saver"); t1=$(ticks "$saver")
  DISPLAY=$display xdotool key a
  wait_line "$log" '^hint shown' || { echo "$1 showed no hint"; exit 1; }
  sleep 0.5
  s1b=$(switches "$saver"); t1b=$(ticks "$saver")
  sleep 4
  s2=$(switches "$saver"); t2=$(ticks "$saver")
  echo "$1"
  echo "  drawing, 4 s:   $((s1 - s0)) wakes, $((t1 - t0)) CPU ticks of $(getconf CLK_TCK) a second"
  echo "  under the hint, 4 s: $((s2 - s1b)) wakes, $((t2 - t1b)) CPU ticks"
  kill "$saver" "$xvfb" 2>/dev/null
  wait "$saver" "$xvfb" 2>/dev/null
  rm -f "$work/display"
}

for program in "$@"; do measure "$program"; done
