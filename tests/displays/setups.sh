# Shared by every real-window test (and the benchmarks that start a
# compositor): a work folder of its own, the cleanup of whatever it started,
# waits, pictures, and the set-ups, each server on a free display or socket
# of the test's own:
#   start_x WIDTH HEIGHT [SCREENS]   an Xvfb (exports DISPLAY)
#   start_sway                       a headless sway of two outputs, configured
#                                    by "$work/sway.conf" (exports WAYLAND_DISPLAY
#                                    and SWAYSOCK)
#   start_nested_sway                a sway in that sway, whose outputs are its
#                                    windows (exports WAYLAND_DISPLAY)
#   start_kwin WIDTH HEIGHT SCALE OUTPUTS   a headless KWin (exports WAYLAND_DISPLAY)
#   start_weston DIR                 a headless weston of 800x600 on a green
#                                    background, its socket DIR/wayland-w (sets
#                                    weston_pid, weston_dir; weston_shot FILE)
#   start_gnome mutter|gnome-shell WIDTH HEIGHT [WxH...]   a headless Mutter or GNOME Shell
#                                    in a session bus of its own (exports
#                                    WAYLAND_DISPLAY, DBUS_SESSION_BUS_ADDRESS);
#                                    as_gnome_user runs its clients
# Source it, then call the set-up the test needs.

work=$(mktemp -d)
x_pid=
started_pids=()
failed=0

# What has not ended 5 s after being asked to (a compositor that hangs) is
# killed.
cleanup() {
  signal_started TERM
  within 5 no_children
  signal_started KILL
  wait 2>/dev/null
  rm -rf "$work"
}
signal_started() {  # signal; a negative number is a process group's
  local pid
  for pid in "${started_pids[@]}" $x_pid; do kill -"$1" -- "$pid" 2>/dev/null; done
}
no_children() { [ -z "$(jobs -rp)" ]; }
trap cleanup EXIT
# A test stopped from outside (its time-out) still cleans up, and says so.
trap 'echo "FAIL: stopped by a signal"; exit 1' TERM INT

fail() {
  echo "FAIL: $*"
  failed=1
}

start_x() {  # width height [screens=1]
  # Xvfb picks a free display itself and writes its number once it is ready,
  # so tests that run side by side never share one. Each further screen is a
  # monitor of the same size. XVFB_OPTIONS adds options of the test's.
  local screens=() s
  for ((s = 0; s < ${3:-1}; s++)); do screens+=(-screen "$s" "${1}x${2}x24"); done
  Xvfb -displayfd 3 "${screens[@]}" -nolisten tcp -noreset ${XVFB_OPTIONS:-} 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  x_pid=$!
  local i
  for i in $(seq 1 200); do
    [ -s "$work/display" ] && break
    kill -0 "$x_pid" 2>/dev/null || break
    sleep 0.05
  done
  if ! [ -s "$work/display" ]; then
    echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
  fi
  export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
  export XDG_RUNTIME_DIR="$work/xdg"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}

# The compositors' user. sway refuses to run as root: run by root, a
# compositor runs as nobody with a private runtime directory of its own (run
# by a user, as that user); the saver and the tools reach its socket by its
# absolute path. Sets as_user, compositor_dir and shared (files the
# compositor's user writes: its HOME). Called by the set-ups; a test that
# writes into "$shared" before calls it first.
compositor_user() {
  [ -n "${compositor_dir:-}" ] && return 0
  as_user=()
  if [ "$(id -u)" = 0 ]; then
    uid=$(id -u nobody) gid=$(id -g nobody)
    as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups)
  else
    uid=$(id -u) gid=$(id -g)
  fi
  chmod 755 "$work"
  compositor_dir="$work/compositor"
  mkdir -m 700 "$compositor_dir" && chown "$uid:$gid" "$compositor_dir"
  shared="$work/shared"  # files the compositor's user writes (its HOME)
  mkdir -m 777 "$shared"
}

start_sway() {
  compositor_user
  chmod 644 "$work/sway.conf"
  env -i PATH=/usr/bin:/bin HOME="$shared" XDG_RUNTIME_DIR="$compositor_dir" WLR_BACKENDS=headless \
    WLR_HEADLESS_OUTPUTS=2 WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_user[@]}" sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
  sway_pid=$!
  started_pids+=("$sway_pid")
  local i
  for i in $(seq 1 100); do
    if [ -S "$compositor_dir/wayland-1" ] && ls "$compositor_dir"/sway-ipc.*.sock >/dev/null 2>&1; then
      export WAYLAND_DISPLAY="$compositor_dir/wayland-1"
      SWAYSOCK=$(ls "$compositor_dir"/sway-ipc.*.sock)
      export SWAYSOCK
      return 0
    fi
    sleep 0.05
  done
  echo "FAIL: sway did not start"; cat "$work/sway.log"; exit 1
}

# A sway nested in the headless sway (start that first): its two outputs are
# windows of the outer one ("wlroots - WL-1", "wlroots - WL-2"), and an
# output whose window the outer sway hides (its scratchpad) is repainted by
# no one: what a powered-off monitor is to a compositor. Configured by
# "$work/inner.conf"; exports WAYLAND_DISPLAY as the inner socket, keeps the
# outer one in outer_display. The second output is made once the inner sway
# runs: a sway 1.10 started with two commits the second before the outer
# one has configured its window, a protocol error that ends it.
start_nested_sway() {
  local inner_dir="$work/inner" i
  outer_display=$WAYLAND_DISPLAY
  mkdir -m 700 "$inner_dir" && chown "$uid:$gid" "$inner_dir"
  chmod 644 "$work/inner.conf"
  env -i PATH=/usr/bin:/bin HOME="$shared" XDG_RUNTIME_DIR="$inner_dir" WAYLAND_DISPLAY="$outer_display" \
    WLR_BACKENDS=wayland WLR_WL_OUTPUTS=1 WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_user[@]}" sway -c "$work/inner.conf" >"$work/inner.log" 2>&1 &
  started_pids+=($!)
  for i in $(seq 1 100); do
    [ -S "$inner_dir/wayland-1" ] && ls "$inner_dir"/sway-ipc.*.sock >/dev/null 2>&1 && break
    sleep 0.05
  done
  [ -S "$inner_dir/wayland-1" ] || { echo "FAIL: the nested sway did not start"; cat "$work/inner.log"; exit 1; }
  SWAYSOCK=$(ls "$inner_dir"/sway-ipc.*.sock) swaymsg create_output >/dev/null ||
    { echo "FAIL: the nested sway made no second output"; cat "$work/inner.log"; exit 1; }
  export WAYLAND_DISPLAY="$inner_dir/wayland-1"
}

# weston (no layer shell: the saver's fullscreen toplevels) as the
# compositors' user, a green background and no panel; pictures through its
# screenshooter (the debug extension lets clients take them). False, with
# its log, where its headless backend does not start.
start_weston() {  # dir
  compositor_user
  local i
  weston_dir=$1
  mkdir -m 700 "$weston_dir" && chown "$uid:$gid" "$weston_dir"
  printf '[shell]\nbackground-color=0xff00ff00\npanel-position=none\n' >"$work/weston.ini"
  chmod 644 "$work/weston.ini"
  env -i PATH=/usr/bin:/bin HOME="$shared" XDG_RUNTIME_DIR="$weston_dir" \
    "${as_user[@]}" weston --backend=headless-backend.so --use-pixman --socket=wayland-w --width=800 --height=600 \
    --config="$work/weston.ini" --debug --idle-time=0 >"$work/weston.log" 2>&1 &
  weston_pid=$!
  started_pids+=("$weston_pid")
  for i in $(seq 1 100); do [ -S "$weston_dir/wayland-w" ] && return 0; sleep 0.05; done
  cat "$work/weston.log"
  return 1
}
# A picture of weston's output into FILE.
weston_shot() {  # file
  local dir="$work/weston-shots"
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && WAYLAND_DISPLAY="$weston_dir/wayland-w" timeout 5 weston-screenshooter >/dev/null 2>&1) &&
    mv "$dir"/wayland-screenshot-*.png "$1" 2>/dev/null
}

# KWin runs as the test's user, with a runtime directory of its own. The
# installed kwin_wayland carries a file capability that a sandbox may refuse
# to honour; a copy without it runs the same.
start_kwin() {  # width height scale outputs
  local runtime="$work/kwin-runtime" i
  mkdir -m 700 "$runtime"
  cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
  XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$work/kwin_wayland" --virtual --width "$1" --height "$2" \
    --scale "$3" --output-count "$4" --socket kwin-test --no-lockscreen >"$work/kwin.log" 2>&1 &
  started_pids+=($!)
  for i in $(seq 1 100); do [ -S "$runtime/kwin-test" ] && break; sleep 0.05; done
  [ -S "$runtime/kwin-test" ] || { echo "FAIL: KWin did not start"; cat "$work/kwin.log"; exit 1; }
  export WAYLAND_DISPLAY="$runtime/kwin-test"
  # KWin 6 gives its virtual outputs the scale its output settings choose
  # (1 for a screen of unknown size), not --scale's: the scale is set as a
  # user sets it, with kscreen-doctor.
  if [ "$3" != 1 ] && ! "$work/kwin_wayland" --version 2>/dev/null | grep -q ' 5\.'; then
    local outputs=() n
    for ((n = 0; n < $4; n++)); do outputs+=("output.Virtual-$n.scale.$3"); done
    XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=wayland kscreen-doctor "${outputs[@]}" >"$work/kscreen.log" 2>&1 ||
      { echo "FAIL: kscreen-doctor did not set KWin's scale"; cat "$work/kscreen.log"; exit 1; }
  fi
}

# Under AddressSanitizer a leak's stack must reach past libwayland-client
# (built without frame pointers) for the suppression of Qt's own Wayland
# connection to apply: tests whose saver ends on a Wayland display call this.
full_leak_stacks() {
  [ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
  return 0
}

# GNOME's compositor runs as the compositors' user in a process group and a
# session bus of its own (dbus-run-session); GNOME Shell also gets a second
# bus that stands in for the system bus (there is no logind here), and finds
# the desktop entries in "$work/data" first, with the folder of $gnome_path
# (the program under test) on its PATH: the shell takes a window for an
# application only where the entry's program can be found, and keeps what
# the user allowed an application by its entry. Started again once if the
# shell does not answer within 20 s (its start can hang).
start_gnome() {  # mutter|gnome-shell width height [further monitors, WxH...]
  compositor_user
  local program=$1 monitors="${2}x$3" attempt deadline
  shift 3
  [ $# -gt 0 ] && monitors="$monitors $*"
  mkdir -p "$work/data/applications" && chmod -R a+rX "$work/data"
  cat >"$work/gnome.sh" <<'SCRIPT'
#!/bin/bash
echo "$DBUS_SESSION_BUS_ADDRESS" >"$HOME/bus.new" && mv "$HOME/bus.new" "$HOME/bus"
if [ "$1" = gnome-shell ]; then
  dbus-daemon --session --nofork --print-address=3 3>"$HOME/system-bus" &
  for i in $(seq 1 100); do [ -s "$HOME/system-bus" ] && break; sleep 0.05; done
  DBUS_SYSTEM_BUS_ADDRESS=$(head -1 "$HOME/system-bus")
  export DBUS_SYSTEM_BUS_ADDRESS
fi
monitors=()
for size in $GNOME_MONITORS; do monitors+=(--virtual-monitor "$size"); done
exec "$1" --headless --wayland --no-x11 "${monitors[@]}" --wayland-display=gnome-test
SCRIPT
  chmod 755 "$work/gnome.sh"
  for attempt in 1 2; do
    deadline=$((SECONDS + 20))
    rm -f "$shared/bus" "$shared/system-bus"
    setsid env -i PATH="${gnome_path:+$gnome_path:}/usr/bin:/bin" HOME="$shared" XDG_RUNTIME_DIR="$compositor_dir" \
      XDG_DATA_DIRS="$work/data:/usr/local/share:/usr/share" GNOME_MONITORS="$monitors" \
      "${as_user[@]}" dbus-run-session -- "$work/gnome.sh" "$program" >"$work/gnome.log" 2>&1 &
    gnome_group=$!
    started_pids+=(-"$gnome_group")
    export WAYLAND_DISPLAY="$compositor_dir/gnome-test"
    # By the clock, not by tries: a shell that hangs after it took its bus
    # name keeps each question waiting until the question's own time-out.
    while [ "$SECONDS" -lt "$deadline" ]; do
      if [ -S "$WAYLAND_DISPLAY" ] && [ -s "$shared/bus" ]; then
        DBUS_SESSION_BUS_ADDRESS=$(cat "$shared/bus")
        export DBUS_SESSION_BUS_ADDRESS
        set_gnome_env
        [ "$program" = mutter ] && return 0
        as_gnome_user gdbus call --session --timeout 2 -d org.gnome.Shell -o /org/gnome/Shell \
          -m org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive >/dev/null 2>&1 && return 0
      fi
      sleep 0.1
    done
    echo "$program did not answer within 20 s (attempt $attempt)"
    # A hung shell does not end when asked, and would keep its socket.
    kill -KILL -- -"$gnome_group" 2>/dev/null
    wait "$gnome_group" 2>/dev/null
  done
  echo "FAIL: $program did not start"; cat "$work/gnome.log"; exit 75  # GNOME stopped answering
}

# The GNOME session's driver (gnome_session.py: keys, screenshots, the
# overview) as a coprocess; `ask COMMAND` gives it one command and waits for
# its answer, leaving what it printed in $answer.
start_gnome_driver() {
  local driver
  driver=$(user_copy "$(dirname "${BASH_SOURCE[0]}")/gnome_session.py")
  coproc session { exec "${as_user[@]}" "${gnome_env[@]}" /usr/bin/python3 "$driver" 2>&1; }
  started_pids+=("$session_PID")
  answer=
  read -t 20 -r answer <&"${session[0]}" && [ "$answer" = ready ] ||
    { echo "FAIL: no remote-desktop session: $answer"; exit 75; }  # GNOME stopped answering
}
# Once the session has not answered, nothing more is asked: the test ends
# soon after, saying so (status 75, see gnome_once_more.sh), rather than
# waiting out every question.
ask() {  # command...
  local line
  [ -n "${gnome_stalled:-}" ] && return 1
  echo "$*" >&"${session[1]}"
  while read -t 20 -r line <&"${session[0]}"; do
    [ "$line" = done ] && return 0
    answer=$line
  done
  gnome_stalled=1
  fail "the session did not take \"$*\": $answer"
  return 1
}

# Runs a command as the GNOME compositor's user, in its session (its session
# bus refuses other users), with the sanitizers' settings passed on. A
# process that must be the command itself (its id taken with $!) is started
# as "${as_user[@]}" "${gnome_env[@]}" COMMAND instead.
as_gnome_user() { "${as_user[@]}" "${gnome_env[@]}" "$@"; }
set_gnome_env() {
  gnome_env=(env -i PATH=/usr/bin:/bin HOME="$shared" XDG_RUNTIME_DIR="$compositor_dir"
    WAYLAND_DISPLAY="$WAYLAND_DISPLAY" DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"}
    ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"})
}

# A program under test, copied where the compositors' user can run it (the
# checkout may be closed to that user), with idle start's waiting program
# beside tamaro (from its build folder, or where the package installs it).
# Prints the copy's path.
user_copy() {  # program
  mkdir -p "$work/bin" && chmod 755 "$work/bin"
  cp "$1" "$work/bin/" && chmod 755 "$work/bin/$(basename "$1")"
  local idle
  for idle in "$(dirname "$1")/tamaro-idle" "$(dirname "$1")/../libexec/tamaro/tamaro-idle"; do
    if [ "$(basename "$1")" = tamaro ] && [ -x "$idle" ]; then
      cp "$idle" "$work/bin/" && chmod 755 "$work/bin/tamaro-idle"
      break
    fi
  done
  echo "$work/bin/$(basename "$1")"
}
# The leak checker's suppressions, where that user can read them.
if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]*) ]]; then
  cp "${BASH_REMATCH[1]}" "$work/lsan.supp" && chmod 644 "$work/lsan.supp"
  LSAN_OPTIONS=${LSAN_OPTIONS/${BASH_REMATCH[1]}/$work/lsan.supp}
fi

# Runs COMMAND every 50 ms until it succeeds, for up to SECONDS.
within() {  # seconds command...
  local seconds=$1 i
  shift
  for i in $(seq 1 $((seconds * 20))); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# Whether FILE has COUNT lines that match PATTERN.
has_lines() {  # file pattern count
  local n
  n=$(grep -c -- "$2" "$1" 2>/dev/null)
  [ "${n:-0}" -ge "$3" ]
}

# Waits up to SECONDS for a line matching PATTERN in FILE; the number of
# matching lines must reach COUNT (default 1).
wait_line() {  # file pattern seconds [count]
  within "$3" has_lines "$1" "$2" "${4:-1}"
}

# Waits up to SECONDS for a visible window whose name matches NAME; prints its id.
wait_window() {  # name seconds
  local i id
  for i in $(seq 1 $(($2 * 10))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits up to SECONDS for process PID to be gone: ended, or a zombie that
# nobody has reaped yet (a process not ours, whose parent ends with it).
gone() {  # pid
  case "$(ps -o stat= -p "$1" 2>/dev/null)" in "" | Z*) return 0 ;; esac
  return 1
}
wait_gone() {  # pid seconds
  within "$2" gone "$1"
}

# Waits up to SECONDS for our child PID to end; its status in exit_status
# ("timeout" if it did not).
wait_exit() {  # pid seconds
  exit_status=timeout
  wait_gone "$1" "$2" || return 1
  wait "$1"
  exit_status=$?
  return 0
}

screenshot() {  # file
  import -window root "$1"
}

# Pixels of COLOUR (#RRGGBB) in the region WxH+X+Y of an image, exactly or
# within FUZZ (a percentage; text is drawn smooth). A picture's alpha
# channel (GNOME Shell 48's screenshots have one) is set aside: the mean
# would count it as a fourth colour.
count_colour() {  # file geometry colour [fuzz]
  convert "$1" -alpha off -crop "$2" +repage -fuzz "${4:-0}%" -fill black +opaque "$3" -fill white -opaque "$3" \
    -format '%[fx:round(mean*w*h)]' info:
}

# The share (0..1) of pixels that are not black in the region.
lit_share() {  # file geometry
  convert "$1" -alpha off -crop "$2" +repage -colorspace gray -threshold 1% -format '%[fx:mean]' info:
}

# Takes screenshots into FILE until the region shows at least MIN pixels of
# COLOUR (within FUZZ percent), for up to SECONDS: a window paints a moment
# after its program says it drew.
wait_colour() {  # file geometry colour fuzz min seconds
  local i
  for i in $(seq 1 $(($6 * 4))); do
    screenshot "$1"
    [ "$(count_colour "$1" "$2" "$3" "$4")" -ge "$5" ] && return 0
    sleep 0.25
  done
  return 1
}

# The seed the window tests run the saver with, where they look for a title:
# its first block (and the first after the hint, whose run is seeded with
# the seed + 1) is うずまき, which leaves the title alone for seconds. Some
# blocks draw over it within a fraction of a second, sooner than a busy
# machine finds it.
title_seed=139

# How many times the threads of process PID were woken (their voluntary
# context switches) over SECONDS.
wakes_over() {  # pid seconds
  local before after
  before=$(cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }')
  sleep "$2"
  after=$(cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }')
  echo $((after - before))
}

# Waits for the cyan title of a block in the region. Some patterns draw over
# the title within a quarter of a second, and a screenshot on a busy machine
# takes longer than that; so the programs PIDS are held (SIGSTOP) while each
# screenshot is taken and let run for 30 ms between. Call it as soon as the
# block has started.
wait_title() {  # file geometry pids...
  local file=$1 geometry=$2 i n
  shift 2
  for i in $(seq 1 80); do
    kill -STOP "$@" 2>/dev/null
    screenshot "$file"
    n=$(count_colour "$file" "$geometry" '#00FFFF' 25)
    kill -CONT "$@" 2>/dev/null
    [ "$n" -ge 20 ] && return 0
    sleep 0.03
  done
  return 1
}

# Another application takes the focus from WINDOW and gives it back: a small
# window of x11_tool's in the bottom-right corner takes it, then WINDOW.
focus_elsewhere_and_back() {  # x11_tool window
  "$1" window Other 1200 640 >/dev/null 2>&1 &
  local pid=$! other
  started_pids+=("$pid")
  other=$(wait_window '^Other$' 5) || { fail "no other window"; return 1; }
  xdotool windowfocus --sync "$other"
  sleep 0.5
  xdotool windowfocus --sync "$2"
  sleep 0.5
  kill "$pid" 2>/dev/null
}

# Ends a test: on failure shows the program's events and output and keeps the
# screenshots (in $TAMARO_TEST_ARTIFACTS/NAME, else /tmp/NAME).
finish() {  # name events-file output-file
  if [ "$failed" != 0 ]; then
    echo "--- events"; cat "$2"; echo "--- output"; cat "$3"
    local keep="${TAMARO_TEST_ARTIFACTS:-/tmp}/$1"
    mkdir -p "$keep"; cp "$work"/*.png "$keep/" 2>/dev/null
    echo "screenshots kept in $keep"
    [ -n "${gnome_stalled:-}" ] && exit 75  # GNOME stopped answering
    exit 1
  fi
  echo "$1: all checks passed"
}

# The corner animation keeps one pace on every front-end: its frames of work
# are due at 60 a second from its activation, two or three of them, and it
# wakes when each is due, so its last ball is drawn 33 ms after its first at
# most. The pace itself is the dialog session's unit tests'; here the
# bound is what a real window on a busy machine (the other window tests run
# beside it) keeps: a wake lost, or asked for far too late, still shows;
# the scheduling of a loaded machine does not. It watches in the background and writes the gap in
# milliseconds to FILE; start the dialog once it returns.
corner_gap() {  # log file
  rm -f "$2.ready"
  python3 "$(dirname "${BASH_SOURCE[0]}")/event_gap.py" "$1" "corner animation" "corner done" 30 "$2.ready" >"$2" &
  gap_pid=$!
  started_pids+=("$gap_pid")
  local i
  for i in $(seq 1 200); do [ -e "$2.ready" ] && return; sleep 0.05; done
}
check_corner_gap() {  # file platform
  local gap limit=150
  gap=$(cat "$1")
  [ -n "$gap" ] || { fail "$2: the corner animation never said it was done"; return; }
  echo "$2: corner animation done after $gap ms"
  awk -v g="$gap" -v l="$limit" 'BEGIN { exit !(g <= l) }' || fail "$2: the corner animation took $gap ms, not at most $limit"
}

