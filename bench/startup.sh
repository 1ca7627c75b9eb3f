#!/usr/bin/env bash
# How long `tamaro /s` takes from its start to a covered screen, with and
# without a session bus, on an Xvfb beside a peer (an XScreenSaver hack,
# deco, drawing on the root window of the same server), on a headless sway
# and on a headless GNOME Shell. On an Xvfb of 1920x1080 the
# probe (bench/startup_probe.cpp) reads five points of the screen every
# millisecond; on a headless sway, grim takes small pictures of its first
# output until it shows no background (a picture and its reading take some
# tens of milliseconds: the figure is that coarse). The median of RUNS
# starts each.
#   bash bench/startup.sh TAMARO STARTUP_PROBE [RUNS=7]
set -u
tamaro=$(realpath "$1")
probe=$(realpath "$2")
runs=${3:-7}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/displays/setups.sh"  # the work folder, its cleanup, the servers
hack=/usr/libexec/xscreensaver/deco

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'; }

# A session bus of its own for the runs that have one.
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid"
bus=$(head -1 "$work/bus")
started_pids+=("$(cat "$work/bus.pid")")

start_x 1920 1080
x_runs() {  # with-bus|without-bus program...
  local mode=$1 i
  shift
  for ((i = 0; i < runs; i++)); do
    if [ "$mode" = with-bus ]; then
      DBUS_SESSION_BUS_ADDRESS=$bus "$probe" 10 "$@"
    else
      env -u DBUS_SESSION_BUS_ADDRESS "$probe" 10 "$@"
    fi | awk '{ print $2 }'
  done | median
}
printf '%-34s %18s %18s\n' "start to covered, ms (median of $runs)" "with a session bus" "without one"
printf '%-34s %18s %18s\n' "tamaro /s on Xvfb" "$(x_runs with-bus "$tamaro" /s)" "$(x_runs without-bus "$tamaro" /s)"
printf '%-34s %18s %18s\n' "deco -root on Xvfb (the peer)" "$(x_runs with-bus "$hack" -root)" \
  "$(x_runs without-bus "$hack" -root)"
kill "$x_pid"; wait "$x_pid" 2>/dev/null; x_pid=

compositor_user
echo 'output * bg #00ff00 solid_color' >"$work/sway.conf"
start_sway
sway_runs() {  # with-bus|without-bus
  local i start shot="$work/sway.ppm" saver
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    if [ "$1" = with-bus ]; then
      DBUS_SESSION_BUS_ADDRESS=$bus "$tamaro" /s >/dev/null 2>&1 &
    else
      env -u DBUS_SESSION_BUS_ADDRESS "$tamaro" /s >/dev/null 2>&1 &
    fi
    saver=$!
    while :; do
      grim -o HEADLESS-1 -s 0.05 -t ppm "$shot" 2>/dev/null &&
        [ "$(convert "$shot" -fill black +opaque '#00ff00' -fill white -opaque '#00ff00' -format '%[fx:round(mean*w*h)]' info:)" = 0 ] &&
        break
      [ $((($(date +%s%N) - start) / 1000000)) -gt 10000 ] && break
    done
    echo $((($(date +%s%N) - start) / 1000000))
    kill "$saver"; wait "$saver" 2>/dev/null
  done | median
}
printf '%-34s %18s %18s\n' "tamaro /s on sway (grim, coarse)" "$(sway_runs with-bus)" "$(sway_runs without-bus)"

# GNOME Shell (fullscreen toplevels), its screenshots through the shell:
# the coarsest of the three. Covered: nine tenths of the first monitor
# black, where the desktop was not. The saver is allowed to hold the
# shortcuts back beforehand, so GNOME's question does not stand over it.
kill "$sway_pid"; wait "$sway_pid" 2>/dev/null
if command -v gnome-shell >/dev/null; then
  tamaro=$(user_copy "$tamaro")
  gnome_path=$(dirname "$tamaro")
  mkdir -p "$work/data/applications" && cp "$here/../data/tamaro.desktop" "$work/data/applications/"
  start_gnome gnome-shell 1280 720
  start_gnome_driver
  ask overview off
  ask grant-shortcuts tamaro.desktop
  black_share() { convert "$shared/shot.png" -crop 1280x720+0+0 +repage -fill white +opaque black -fill black -opaque black \
    -format '%[fx:1-mean]' info:; }
  # (the driver's pipes are this shell's alone: no subshell may ask)
  gnome_runs() {  # with-bus|without-bus (the shell's own bus, or none for the saver)
    local i start saver
    : >"$work/gnome-$1"
    for ((i = 0; i < runs; i++)); do
      start=$(date +%s%N)
      if [ "$1" = with-bus ]; then
        "${as_user[@]}" "${gnome_env[@]}" "$tamaro" /s >/dev/null 2>&1 &
      else
        "${as_user[@]}" "${gnome_env[@]}" DBUS_SESSION_BUS_ADDRESS= "$tamaro" /s >/dev/null 2>&1 &
      fi
      saver=$!
      while :; do
        ask shot "$shared/shot.png" && awk -v s="$(black_share)" 'BEGIN { exit !(s >= 0.9) }' && break
        [ $((($(date +%s%N) - start) / 1000000)) -gt 10000 ] && break
      done
      echo $((($(date +%s%N) - start) / 1000000)) >>"$work/gnome-$1"
      kill "$saver"; wait "$saver" 2>/dev/null
      sleep 1
    done
  }
  gnome_runs with-bus
  gnome_runs without-bus
  printf '%-34s %18s %18s\n' "tamaro /s on GNOME Shell (coarse)" "$(median <"$work/gnome-with-bus")" \
    "$(median <"$work/gnome-without-bus")"
fi
