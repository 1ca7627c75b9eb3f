#!/usr/bin/env bash
# Tamaro under XScreenSaver's daemon, from Debian's package: with a settings
# file that lists only `tamaro -root`, the daemon's activation shows the
# saver (its cyan title at the top left, then drawing) drawn by a tamaro
# process, and its deactivation ends that process within a second.
set -u
tamaro=$1
. "$(dirname "$0")/setups.sh"
command -v xscreensaver >/dev/null || { echo "FAIL: xscreensaver is not installed"; exit 1; }
start_x 1280 720

# The daemon belongs to a user's session: as root, the test runs it as
# nobody, with a home of the test's own and a copy of the program there
# (the build folder may be out of nobody's reach).
run_as=()
if [ "$(id -u)" = 0 ]; then
  run_as=(runuser -u nobody --)
  chmod 755 "$work"
fi
home=$work/home
mkdir -p "$home/runtime"
cp "$tamaro" "$home/tamaro"
log=$home/events.log
: >"$log"
cat >"$home/.xscreensaver" <<SETTINGS
mode:		one
selected:	0
lock:		False
fade:		False
unfade:		False
splash:		False
timeout:	0:30:00
programs:	"Tamaro"  $home/tamaro -root \\n
SETTINGS
chmod 755 "$home" "$home/tamaro"
chmod 700 "$home/runtime"
chmod 666 "$log"
[ "${#run_as[@]}" = 0 ] || chown -R nobody "$home"
as_user() {
  "${run_as[@]}" env HOME="$home" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$home/runtime" TAMARO_EVENT_LOG="$log" TAMARO_SEED=$title_seed \
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$@"
}

as_user xscreensaver --no-splash --verbose --log "$home/daemon.log" >/dev/null 2>&1 &
started_pids+=("$!")
ready=no
for i in $(seq 1 50); do
  as_user xscreensaver-command -time >/dev/null 2>&1 && { ready=yes; break; }
  sleep 0.2
done
[ "$ready" = yes ] || { echo "FAIL: the daemon did not start"; cat "$home/daemon.log"; exit 1; }
stop_daemon() {
  as_user xscreensaver-command -exit >/dev/null 2>&1
  pkill -f -- "--log $home/daemon.log" 2>/dev/null
  pkill -f -- "$home/tamaro" 2>/dev/null
}
trap 'stop_daemon; cleanup' EXIT

# Waits up to ten seconds for the daemon's tamaro process; prints its pid.
# The daemon passes the programs line's -root on as --root.
hack_process() {
  local i pid
  for i in $(seq 1 100); do
    pid=$(pgrep -f -- "^$home/tamaro --?root\$" | head -1)
    [ -n "$pid" ] && { echo "$pid"; return 0; }
    sleep 0.1
  done
  return 1
}

# Activation: the daemon starts the hack in its window, and the block's
# title shows. (Looking for the title holds the process now and then, which
# the daemon notices; the next activation is left alone.)
as_user xscreensaver-command -activate >/dev/null 2>&1 || fail "the daemon refused to activate"
if hack=$(hack_process); then
  [ "$(ps -o comm= -p "$hack")" = tamaro ] || fail "the process drawing is not tamaro: $(ps -o comm= -p "$hack")"
  wait_line "$log" '^block' 10 || fail "the hack started no block"
  wait_title "$work/daemon-title.png" 400x30+0+0 "$hack" || fail "no cyan title at the top left"
  as_user xscreensaver-command -deactivate >/dev/null 2>&1 || fail "the daemon refused to deactivate"
  wait_gone "$hack" 5 || fail "tamaro still runs five seconds after the first deactivation"
else
  fail "the daemon started no tamaro process"
fi

# Again: drawing, and the process gone within a second of the daemon's
# signal after the deactivation.
: >"$log"
as_user xscreensaver-command -activate >/dev/null 2>&1 || fail "the daemon refused to activate again"
if hack=$(hack_process); then
  wait_line "$log" '^block' 10 || fail "the hack started no block the second time"
  sleep 2
  screenshot "$work/daemon-drawing.png"
  lit=$(lit_share "$work/daemon-drawing.png" 1280x680+0+40)
  awk -v l="$lit" 'BEGIN { exit !(l > 0.001) }' || fail "nothing drawn under the daemon (lit share $lit)"
  as_user xscreensaver-command -deactivate >/dev/null 2>&1 || fail "the daemon refused to deactivate"
  # The second is counted from the daemon's signal to the hack: its
  # drawing process may take its time over the deactivation (two seconds
  # once, under load).
  wait_line "$home/daemon.log" "killing pid $hack" 5 || fail "the daemon did not end the hack"
  wait_gone "$hack" 1 || fail "tamaro still runs a second after the daemon's signal"
else
  fail "the daemon started no tamaro process the second time"
fi

finish daemon_x11 "$log" "$home/daemon.log"
