#!/usr/bin/env bash
# What waiting for idle costs: `tamaro --idle` beside swayidle (the idle
# daemon it can stand in for) on the same headless sway, over the same
# seconds, both waiting for an idle time that does not come within them.
# CPU from /proc/PID/stat, wakes as voluntary context switches, memory from
# /proc/PID/smaps_rollup: resident, and proportional (shared libraries' pages
# divided among the processes that map them).
#   bash bench/idle_cost.sh TAMARO [SECONDS=30]
set -u
tamaro=$1
seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/displays/setups.sh"  # the work folder, its cleanup, the compositors
unset DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
compositor_user
echo 'output * bg #00ff00 solid_color' >"$work/sway.conf"
start_sway
mkdir -m 700 "$work/xdg"
XDG_RUNTIME_DIR=$work/xdg TAMARO_EVENT_LOG=$work/events.log "$tamaro" --idle 1h >"$work/idle.out" 2>&1 &
ours=$!
started_pids+=("$ours")
swayidle -w timeout 3600 "true" >"$work/swayidle.out" 2>&1 &
peer=$!
started_pids+=("$peer")
wait_line "$work/events.log" "^waiting for" 10 || { echo "tamaro --idle did not start: $(cat "$work/idle.out")"; exit 1; }
sleep 2
hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
wakes() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }
kb() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/smaps_rollup"; }
t0=$(ticks "$ours"); p0=$(ticks "$peer"); w0=$(wakes "$ours"); v0=$(wakes "$peer")
sleep "$seconds"
t1=$(ticks "$ours"); p1=$(ticks "$peer"); w1=$(wakes "$ours"); v1=$(wakes "$peer")
printf '%-18s %10s %8s %12s %14s\n' "over $seconds s" "CPU ticks" wakes "resident KB" "proportional KB"
printf '%-18s %10s %8s %12s %14s\n' "tamaro --idle" $((t1 - t0)) $((w1 - w0)) "$(kb "$ours" Rss)" "$(kb "$ours" Pss)"
printf '%-18s %10s %8s %12s %14s\n' "swayidle" $((p1 - p0)) $((v1 - v0)) "$(kb "$peer" Rss)" "$(kb "$peer" Pss)"
awk -v a="$(kb "$ours" Rss)" -v b="$(kb "$peer" Rss)" -v c="$(kb "$ours" Pss)" -v d="$(kb "$peer" Pss)" \
  'BEGIN { printf "against swayidle: resident %.1f times, proportional %.1f times\n", a / b, c / d }'
