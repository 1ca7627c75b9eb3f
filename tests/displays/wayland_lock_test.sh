#!/usr/bin/env bash
# The lock screen, tamaro --lock. Where the compositor offers no session
# lock (Debian 12's sway, weston): one line and status 1 within a second.
# Where it does (Debian 13's sway and labwc, headless, two outputs on sway),
# run as a test user of the test's own with a password of its own (made
# and removed here; it needs root, and says so where it has none): every
# output shows the saver and nothing of the desktop once the lock is
# confirmed; a terminal that had the keyboard gets none of the keys typed
# under the lock; a wrong password is counted and keeps the lock; Escape
# clears and closes the prompt; a prompt with text outlives the hint's five
# seconds; a second lock ends at once, and one the compositor refuses
# says so; the lock's program killed, the
# session stays locked and a new lock takes it over; the right password
# unlocks, the program ends with 0 and the terminal gets keys again (and
# idle start with the lock locks and unlocks the same way); the
# password is in no file the test's processes could write, nor in any
# output or event log.
# Usage: wayland_lock_test.sh TAMARO
set -u
tamaro=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/setups.sh"
full_leak_stacks
unset DISPLAY QT_QPA_PLATFORM

# One line, status 1, within a second, saying the protocol is missing.
check_no_protocol() {  # where
  local begun ms
  begun=$(date +%s%N)
  timeout 10 "$tamaro" --lock >"$work/noprotocol.out" 2>&1
  status=$?
  ms=$((($(date +%s%N) - begun) / 1000000))
  [ "$status" = 1 ] && [ "$(wc -l <"$work/noprotocol.out")" = 1 ] &&
    grep -q "offers no session lock" "$work/noprotocol.out" ||
    fail "on $1 --lock gave status $status and: $(cat "$work/noprotocol.out")"
  [ "$ms" -lt 1000 ] || fail "on $1 --lock took $ms ms to say it cannot lock"
}
sway_offers_lock() {  # sway 1.8 and later
  local version
  version=$(sway --version 2>/dev/null | sed -n 's/.*version \([0-9]*\)\.\([0-9]*\).*/\1 \2/p')
  set -- $version
  [ -n "${1:-}" ] && { [ "$1" -gt 1 ] || [ "${2:-0}" -ge 8 ]; }
}

# --- no session lock: weston everywhere; sway where it is older than 1.8 ---
# (and no Wayland display at all: one line too)
WAYLAND_DISPLAY="$work/no-such-display" "$tamaro" --lock >"$work/nodisplay.out" 2>&1
status=$?
[ "$status" = 1 ] && [ "$(wc -l <"$work/nodisplay.out")" = 1 ] ||
  fail "--lock with no display gave status $status and: $(cat "$work/nodisplay.out")"
mkdir -m 700 -p "$work/xdg"
start_weston "$work/weston" || fail "weston did not start"
WAYLAND_DISPLAY="$weston_dir/wayland-w" XDG_RUNTIME_DIR="$work/xdg" check_no_protocol weston
kill "$weston_pid" 2>/dev/null

if ! sway_offers_lock; then
  cat >"$work/sway.conf" <<EOF2
output * bg #00ff00 solid_color
EOF2
  start_sway
  XDG_RUNTIME_DIR="$work/xdg" check_no_protocol "sway $(sway --version | sed 's/.*version //')"
  [ "$failed" = 0 ] && echo "lock: passed (this sway offers no session lock: the lock itself is tested on Debian 13)"
  exit "$failed"
fi

# --- the lock itself ---
if [ "$(id -u)" != 0 ]; then
  echo "lock: the lock itself needs root here (a test user with a password of its own); only the refusals were tested"
  [ "$failed" = 0 ] && echo "lock: passed"
  exit "$failed"
fi
user=tamaro-lock-test
password="Lt-$(od -An -N6 -tu8 /dev/urandom | tr -d ' ')-q"
userdel "$user" >/dev/null 2>&1
useradd --system --no-create-home --home-dir "$work/shared" --shell /usr/sbin/nologin "$user" ||
  { echo "FAIL: cannot make the test user"; exit 1; }
trap 'userdel "$user" >/dev/null 2>&1; cleanup' EXIT
chpasswd <<<"$user:$password" || { echo "FAIL: cannot set the test user's password"; exit 1; }
# The compositor, the terminal and the lock run as the test user: the lock
# checks the password of the user it runs as.
compositor_user
tuid=$(id -u "$user") tgid=$(id -g "$user")
as_user=(setpriv --reuid="$tuid" --regid="$tgid" --init-groups)
uid=$tuid gid=$tgid
chown "$tuid:$tgid" "$compositor_dir" "$shared"

typed="$shared/typed"
start_terminal() {
  : >"$typed" && chown "$tuid:$tgid" "$typed"
  "${as_user[@]}" env HOME="$shared" XDG_RUNTIME_DIR="$compositor_dir" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
    foot -o colors.background=ff00ff -- sh -c "stty -icanon -echo; exec cat >>'$typed'" >"$work/foot.log" 2>&1 &
  started_pids+=($!)
}
# The keyboard stays on the seat between the typing tools' keyboards.
hold_keyboard() {
  wtype -s 3600000 -k Shift_L &
  started_pids+=($!)
  sleep 0.3
}
type_keys() { wtype -s 120 "$@"; }
lock_pid=
start_lock() {  # event log
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$shared" XDG_RUNTIME_DIR="$compositor_dir" \
    WAYLAND_DISPLAY="$WAYLAND_DISPLAY" LANG=C.UTF-8 TAMARO_EVENT_LOG="$1" TAMARO_SEED=3 \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} \
    "$tamaro" --lock >>"$work/lock.out" 2>&1 &
  lock_pid=$!
  started_pids+=($lock_pid)
}
shot() { grim -o "$1" "$work/shot.png" 2>/dev/null; }
# The share of an output's pixels in a colour, in ten-thousandths rounded up.
share_of() {  # output colour
  shot "$1" || { echo -1; return; }
  convert "$work/shot.png" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:ceil(mean*10000)]' info:
}
digest() { shot "$1" && md5sum <"$work/shot.png" | cut -c1-32; }
no_desktop() {  # output: none of the background's green, none of the terminal's magenta
  [ "$(share_of "$1" '#00ff00')" = 0 ] && [ "$(share_of "$1" '#ff00ff')" = 0 ]
}
drawing() {  # output
  local a b i
  a=$(digest "$1")
  for i in $(seq 1 16); do
    sleep 0.25
    b=$(digest "$1")
    [ -n "$a" ] && [ "$a" != "$b" ] && return 0
  done
  return 1
}
hint_up() {  # output...: the hint's navy on one of them
  local output
  for output in "$@"; do [ "$(share_of "$output" '#000080')" -gt 10 ] && return 0; done
  return 1
}
terminal_got_nothing() {  # what it had
  sleep 0.5
  [ "$(cat "$typed")" = "$1" ]
}

lock_under() {  # compositor outputs...
  local name=$1 log="$shared/$1-events.log" second
  shift
  hold_keyboard
  start_terminal
  sleep 1.5
  type_keys q
  wait_line "$typed" q 3 || fail "$name: the terminal did not get a key typed before the lock"
  no_desktop "$1" && fail "$name: the desktop's colours are not seen before the lock: the check cannot fail"

  start_lock "$log"
  wait_line "$log" "^locked" 5 || { fail "$name: the compositor did not confirm the lock: $(cat "$work/lock.out")"; return; }
  echo "lock: $name confirmed the lock"
  # Its memory: the password's page locked in RAM; the process not
  # dumpable, so its files in /proc are root's, not the user's.
  grep -q '^VmLck:[[:space:]]*[1-9]' "/proc/$lock_pid/status" ||
    fail "$name: no memory locked: $(grep VmLck "/proc/$lock_pid/status")"
  [ "$(stat -c %U "/proc/$lock_pid/environ")" = root ] || fail "$name: the lock's process is dumpable"
  local output
  for output in "$@"; do
    no_desktop "$output" || fail "$name: $output shows the desktop under the lock"
    drawing "$output" || fail "$name: $output does not draw under the lock"
  done

  # A second lock ends at once with one line.
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$shared" XDG_RUNTIME_DIR="$compositor_dir" \
    WAYLAND_DISPLAY="$WAYLAND_DISPLAY" timeout 5 "$tamaro" --lock >"$work/second.out" 2>&1
  second=$?
  [ "$second" = 0 ] && [ "$(wc -l <"$work/second.out")" = 1 ] && grep -q "locked already" "$work/second.out" ||
    fail "$name: a second lock gave status $second and: $(cat "$work/second.out")"

  # A lock the compositor refuses (another client holds one; this one's
  # copy check is elsewhere): one line, status 1.
  "${as_user[@]}" mkdir -m 700 -p "$shared/elsewhere"
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$shared" XDG_RUNTIME_DIR="$shared/elsewhere" \
    WAYLAND_DISPLAY="$WAYLAND_DISPLAY" timeout 5 "$tamaro" --lock >"$work/refused.out" 2>&1
  second=$?
  [ "$second" = 1 ] && [ "$(wc -l <"$work/refused.out")" = 1 ] && grep -q "refused to lock" "$work/refused.out" ||
    fail "$name: a lock the compositor refused gave status $second and: $(cat "$work/refused.out")"

  # Keys are the lock's: the prompt, none for the terminal.
  type_keys abc
  wait_line "$log" "^hint shown" 3 || fail "$name: typing brought no prompt"
  within 3 hint_up "$@" || fail "$name: the prompt is not on screen"
  terminal_got_nothing q || fail "$name: the terminal got keys under the lock: $(cat "$typed")"
  type_keys -k Escape
  wait_line "$log" "^hint closed" 3 || fail "$name: Escape did not close the prompt"
  # A wrong password.
  type_keys "not-$password" -k Return
  wait_line "$log" "^password wrong 1" 8 || fail "$name: a wrong password was not counted"
  grep -q "^unlocked" "$log" && fail "$name: a wrong password unlocked"
  gone "$lock_pid" && fail "$name: the lock ended on a wrong password"
  # A prompt with text outlives the hint's five seconds.
  type_keys -k Escape
  wait_line "$log" "^hint closed" 3 2
  type_keys x
  sleep 6.5
  hint_up "$@" || fail "$name: a prompt with text in it closed on its own"
  type_keys -k Escape
  wait_line "$log" "^hint closed" 3 3 || fail "$name: Escape did not close the prompt with text"

  echo "lock: $name: the prompt, Escape, a wrong password, five seconds checked"
  # Killed, the session stays locked: no key for the terminal, no desktop.
  kill -KILL "$lock_pid"
  wait "$lock_pid" 2>/dev/null
  sleep 0.5
  type_keys k
  terminal_got_nothing q || fail "$name: with the lock killed the terminal got keys: $(cat "$typed")"
  for output in "$@"; do no_desktop "$output" || fail "$name: with the lock killed $output shows the desktop"; done
  # A new lock takes it over, and the right password unlocks.
  local relog="$shared/$name-relock.log"
  start_lock "$relog"
  wait_line "$relog" "^locked" 5 || { fail "$name: a new lock did not take over: $(cat "$work/lock.out")"; return; }
  type_keys "$password" -k Return
  wait_exit "$lock_pid" 10 || fail "$name: the right password did not end the lock"
  [ "$exit_status" = 0 ] || fail "$name: the lock ended with status $exit_status"
  grep -q "^unlocked" "$relog" || fail "$name: no unlocked line"
  sleep 0.5
  type_keys z
  wait_line "$typed" z 3 || fail "$name: the terminal gets no keys after the unlock: $(cat "$typed")"
  echo "lock: $name: killed it stayed locked; a new lock took over and the password unlocked"
}

# sway: two outputs, a green background, the terminal full screen.
cat >"$work/sway.conf" <<EOF2
output * bg #00ff00 solid_color
output HEADLESS-1 pos 0 0
output HEADLESS-2 pos 1280 0
default_border none
for_window [app_id="foot"] fullscreen enable
EOF2
start_sway
lock_under sway HEADLESS-1 HEADLESS-2

# Idle start with the lock: "tamaro --idle 2 --lock" locks once the session
# has been idle two seconds; the password unlocks and the mode waits again.
idle_log="$shared/idle-events.log"
"${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$shared" XDG_RUNTIME_DIR="$compositor_dir" \
  WAYLAND_DISPLAY="$WAYLAND_DISPLAY" LANG=C.UTF-8 TAMARO_EVENT_LOG="$idle_log" \
  ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} \
  "$tamaro" --idle 2 --lock >"$work/idle.out" 2>&1 &
idler=$!
started_pids+=($idler)
if wait_line "$idle_log" "^locked" 8; then
  type_keys "$password" -k Return
  wait_line "$idle_log" "^unlocked" 8 || fail "idle start's lock did not unlock"
  sleep 0.5
  gone "$idler" && fail "idle start ended with its lock: $(cat "$work/idle.out")"
  type_keys y
  wait_line "$typed" y 3 || fail "the terminal gets no keys after idle start's lock"
  echo "lock: idle start locked and the password unlocked"
else
  fail "idle start did not lock: $(cat "$work/idle.out" "$idle_log")"
fi
kill "$idler"
mv "$work/lock.out" "$work/lock.out.sway"
signal_started TERM
within 5 no_children
started_pids=()

# labwc (Debian 13 has it): one output. It will not start where it cannot
# make Xwayland's socket, in a /tmp/.X11-unix another user made (a
# compositor of an earlier test, run as nobody): the folder gets the owner
# and mode every X server expects.
if command -v labwc >/dev/null; then
  mkdir -p /tmp/.X11-unix && chown root:root /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
  mkdir -p "$shared/.config/labwc"
  cat >"$shared/.config/labwc/rc.xml" <<EOF2
<?xml version="1.0"?>
<labwc_config><core><decoration>server</decoration></core>
<windowRules><windowRule identifier="foot"><action name="ToggleFullscreen"/></windowRule></windowRules>
</labwc_config>
EOF2
  chown -R "$tuid:$tgid" "$shared/.config"
  compositor_dir="$work/labwc-run"
  mkdir -m 700 "$compositor_dir" && chown "$tuid:$tgid" "$compositor_dir"
  env -i PATH=/usr/bin:/bin HOME="$shared" XDG_RUNTIME_DIR="$compositor_dir" WLR_BACKENDS=headless \
    WLR_HEADLESS_OUTPUTS=1 WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_user[@]}" labwc -C "$shared/.config/labwc" >"$work/labwc.log" 2>&1 &
  started_pids+=($!)
  socket=
  for i in $(seq 1 100); do
    socket=$(ls "$compositor_dir"/wayland-* 2>/dev/null | grep -v '\.lock$' | head -1)
    [ -n "$socket" ] && break
    sleep 0.05
  done
  if [ -z "$socket" ]; then
    fail "labwc did not start: $(tail -5 "$work/labwc.log")"
  else
    export WAYLAND_DISPLAY=$socket
    lock_under labwc HEADLESS-1
  fi
fi

# The password is in nothing written: not in the outputs, the event logs,
# the test's files, the user's, the system's temporary and log folders.
leaks=$(grep -rlF -- "$password" "$work" /tmp /var/tmp /var/log /dev/shm /run 2>/dev/null | grep -v "^/proc")
[ -z "$leaks" ] || fail "the password is written in: $leaks"

[ "$failed" = 0 ] && echo "lock: all checks passed"
exit "$failed"
