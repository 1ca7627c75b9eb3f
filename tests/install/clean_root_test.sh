#!/usr/bin/env bash
# What a user installs, on what a user has: for Debian 12 and for Debian 13,
# a minimal root of that release made with mmdebstrap from this machine's
# own apt sources (scripts/debian-root.sh), the release's packages for it
# installed into a copy of it with their recommends and into another without
# them, the saver first and alone (it brings no video codecs), then the
# renderer. In each: the version; the renderer draws the same picture as
# this build's (its titles in glyphs, not boxes) and says nothing else; the saver
# on an X server, on a sway and on a weston with no X server (covered,
# drawing, the event log naming the presenter; on X and sway the hint at the
# centre and Escape ending with 0); the settings dialog opening; no Qt
# warning where XDG_RUNTIME_DIR is unset; and a purge that leaves none of the
# package's files. Then the Debian 12 packages, installed in a Debian 12
# root, upgraded in place to the Debian 13 ones along with the system, as a
# dist-upgrade does. The servers run on this machine; the programs in the
# root reach them through bound sockets.
#   bash tests/install/clean_root_test.sh DIST RENDER
# DIST: a release's folder (both releases' packages); RENDER: this build's
# tamaro-render (the reference picture).
set -u
dist=$(readlink -f "$1")
render=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../displays/setups.sh"
[ "$(id -u)" = 0 ] || { echo "clean root: needs root (mmdebstrap and chroot)"; exit 1; }

# Every mount under the work folder goes before the folder does; a mount
# that will not go keeps the folder (removing it would reach the host).
source "$here/../../scripts/root-mounts.sh"
finish_up() {
  unbind_all
  if grep -q " $work/" /proc/mounts; then
    echo "FAIL: mounts remain under $work; it is left in place"
    work=/nonexistent
  fi
  cleanup
}
trap finish_up EXIT
# A mount that cannot be made fails the test.
bind_root() { bind "$@" || { fail "cannot mount $1 on $2"; return 1; }; }

started=$SECONDS
archives=$roots_cache/archives
mkdir -p "$archives/partial"
# The pristine root of a release, made once (and kept between runs, see
# scripts/debian-root.sh) and copied for each case.
pristine() {  # release
  [ -d "$work/pristine-$1" ] && return 0
  bash "$here/../../scripts/debian-root.sh" "$1" apt "$work/pristine-$1" ||
    { echo "FAIL: no clean $1 root"; exit 1; }
}

# The reference: this build's renderer, with this machine's fonts.
# The test card: every primitive, and Japanese and Latin text in the
# saver's font.
QT_QPA_PLATFORM=offscreen "$render" --card --size 640x360 --png "$work/reference.png" >/dev/null 2>&1 ||
  { echo "FAIL: the reference picture"; exit 1; }

compositor_user
export XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

# Runs a command in ROOT as a user's session would, with the environment
# given and nothing else (no XDG_RUNTIME_DIR unless given).
in_root() {  # root env... -- command...
  local root=$1
  shift
  local envs=()
  while [ "$1" != -- ]; do envs+=("$1"); shift; done
  shift
  # In the background (a subshell of its own) it becomes the program, so
  # that $! is the program's and a kill reaches it.
  [ "$BASHPID" != "$$" ] && exec chroot "$root" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME=/root "${envs[@]}" "$@"
  chroot "$root" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME=/root "${envs[@]}" "$@"
}

# The release's packages in DIST: the saver's and the renderer's.
packages_of() {  # release
  local mark
  case "$1" in bookworm) mark=deb12 ;; trixie) mark=deb13 ;; esac
  saver_deb=$(ls "$dist"/tamaro_*~"${mark}"_amd64.deb 2>/dev/null | head -1)
  render_deb=$(ls "$dist"/tamaro-render_*~"${mark}"_amd64.deb 2>/dev/null | head -1)
  [ -n "$saver_deb" ] && [ -n "$render_deb" ] || { fail "no $1 packages in $dist"; return 1; }
}
in_root_apt() {  # root log apt-arguments...
  local root=$1 log=$2
  shift 2
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive apt-get -q "$@" >"$log" 2>&1
}
# A copy of the release's pristine root, mounted for use; a case's name.
new_root() {  # release name
  local root="$work/root-$2"
  pristine "$1"
  cp -a "$work/pristine-$1" "$root"
  bind_root /proc "$root/proc" && bind_root /sys "$root/sys" --rbind && bind_root /dev "$root/dev" --rbind &&
    bind_root "$archives" "$root/var/cache/apt/archives" || return
  mkdir -p "$root/tmp/debs" && cp "$saver_deb" "$render_deb" "$root/tmp/debs/"
}
done_root() {  # name
  local root="$work/root-$1"
  unbind_all
  if grep -q " $root/" /proc/mounts; then
    fail "$1: mounts remain under $root"
  else
    rm -rf "$root"
  fi
}
# What apt says the packages take on disk ("... of additional disk space").
disk_use() {  # log
  sed -n 's/^After this operation, \(.*\) of additional disk space will be used\.$/\1/p' "$1"
}

check_case() {  # release name apt-options...
  local release=$1 name="$1-$2" root="$work/root-$1-$2" status
  shift 2
  packages_of "$release" || return
  echo "clean root: the $release packages installed $name"
  new_root "$release" "$name" || return
  # The saver alone: no video codecs come with it.
  if ! in_root_apt "$root" "$work/install-$name.log" install -y "$@" "/tmp/debs/$(basename "$saver_deb")"; then
    fail "$name: the saver's package does not install: $(tail -5 "$work/install-$name.log")"
    return
  fi
  grep -q '^Setting up tamaro ' "$work/install-$name.log" || fail "$name: apt did not set up tamaro"
  local codecs
  codecs=$(chroot "$root" dpkg-query -W -f '${Package} ${Status}\n' 'libavcodec*' 'libavformat*' 2>/dev/null | grep ' installed$')
  [ -z "$codecs" ] || fail "$name: the saver brought video codecs: $codecs"
  echo "clean root: $name: the saver takes $(disk_use "$work/install-$name.log")"
  # Idle start stays off until a user turns it on.
  local enabled
  enabled=$(find "$root/etc/systemd/user" -name 'tamaro*' 2>/dev/null)
  [ -z "$enabled" ] && [ ! -e "$root/var/lib/systemd/deb-systemd-user-helper-enabled/tamaro-idle.service.dsh-also" ] ||
    fail "$name: the package turned idle start on: $enabled"
  local version
  version=$(in_root "$root" -- tamaro --version 2>&1)
  [ "$version" = "tamaro $(dpkg-deb -f "$saver_deb" Version | sed 's/~.*//')" ] || fail "$name: tamaro --version says \"$version\""
  if ! in_root_apt "$root" "$work/install-render-$name.log" install -y "$@" "/tmp/debs/$(basename "$render_deb")"; then
    fail "$name: the renderer's package does not install: $(tail -5 "$work/install-render-$name.log")"
    return
  fi
  echo "clean root: $name: the renderer takes $(disk_use "$work/install-render-$name.log") more"
  check_render "$name" "$root"
  check_x "$name" "$root"
  check_sway "$name" "$root"
  check_weston "$name" "$root"

  check_purge "$name" "$root"
  done_root "$name"
}

# The renderer needs no display and no runtime folder, says nothing, and
# draws what this build draws: the same fonts, the titles in glyphs.
check_render() {  # name root
  local name=$1 root=$2 status differ
  rm -f "$root/tmp/render.png"
  in_root "$root" -- tamaro-render --card --size 640x360 --png /tmp/render.png \
    >"$work/render-$name.out" 2>"$work/render-$name.err"
  status=$?
  [ "$status" = 0 ] || fail "$name: tamaro-render ended with $status: $(cat "$work/render-$name.err")"
  grep -v '^tamaro-render: wrote /tmp/render.png$' "$work/render-$name.err" &&
    fail "$name: tamaro-render said more than what it wrote"
  differ=$(compare -metric AE "$work/reference.png" "$root/tmp/render.png" null: 2>&1)
  [ "$differ" = 0 ] || fail "$name: the installed renderer's picture differs from this build's in $differ pixels"
}

# Purged, the packages leave none of their files.
check_purge() {  # name root
  local name=$1 root=$2 file left=() packaged
  packaged=$( (dpkg-deb -c "$saver_deb"; dpkg-deb -c "$render_deb") | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\.||')
  in_root_apt "$root" "$work/purge-$name.log" purge -y tamaro tamaro-render || fail "$name: the purge failed"
  for file in $packaged; do [ -e "$root$file" ] || [ -L "$root$file" ] && left+=("$file"); done
  [ ${#left[@]} = 0 ] || fail "$name: the purge left ${left[*]}"
}

# The Debian 12 packages, installed on Debian 12, upgraded in place with the
# system to Debian 13 and its packages: dpkg takes the Debian 13 version as
# newer, the programs run and draw, and the purge leaves nothing.
check_upgrade() {
  local name=upgrade root="$work/root-upgrade" old new
  packages_of trixie || return
  local new_saver=$saver_deb new_render=$render_deb
  packages_of bookworm || return
  old=$(dpkg-deb -f "$saver_deb" Version) new=$(dpkg-deb -f "$new_saver" Version)
  echo "clean root: $old upgraded to $new with Debian 12 to 13"
  dpkg --compare-versions "$old" lt "$new" || fail "the Debian 12 version $old does not order before the Debian 13 one $new"
  new_root bookworm "$name" || return
  in_root_apt "$root" "$work/upgrade-old.log" install -y --no-install-recommends \
    "/tmp/debs/$(basename "$saver_deb")" "/tmp/debs/$(basename "$render_deb")" ||
    { fail "upgrade: the Debian 12 packages do not install: $(tail -5 "$work/upgrade-old.log")"; return; }
  # The system follows its sources to Debian 13, then the new packages come.
  sed -i 's/\bbookworm/trixie/g' "$root/etc/apt/sources.list"
  cp "$new_saver" "$new_render" "$root/tmp/debs/"
  in_root_apt "$root" "$work/upgrade-update.log" update &&
    in_root_apt "$root" "$work/upgrade-system.log" full-upgrade -y --no-install-recommends ||
    { fail "upgrade: Debian 12 does not upgrade to 13 with tamaro installed: $(tail -5 "$work/upgrade-system.log")"; return; }
  in_root_apt "$root" "$work/upgrade-new.log" install -y --no-install-recommends \
    "/tmp/debs/$(basename "$new_saver")" "/tmp/debs/$(basename "$new_render")" ||
    { fail "upgrade: the Debian 13 packages do not install over the Debian 12 ones: $(tail -5 "$work/upgrade-new.log")"; return; }
  grep -q "^Unpacking tamaro ($new) over ($old)" "$work/upgrade-new.log" ||
    fail "upgrade: tamaro $new was not unpacked over $old: $(grep -i tamaro "$work/upgrade-new.log" | head -5)"
  [ "$(chroot "$root" dpkg-query -W -f '${Version}' tamaro-render)" = "$new" ] || fail "upgrade: tamaro-render is not at $new"
  local version
  version=$(in_root "$root" -- tamaro --version 2>&1)
  [ "$version" = "tamaro ${new%%~*}" ] || fail "upgrade: tamaro --version says \"$version\""
  saver_deb=$new_saver render_deb=$new_render
  check_render "$name" "$root"
  check_purge "$name" "$root"
  done_root "$name"
}

# The saver and the dialog on an X server of this machine's.
check_x() {  # name root
  local name=$1 root=$2 saver status geometry hint
  start_x 1280 720
  bind_root /tmp/.X11-unix "$root/tmp/.X11-unix" || return
  : >"$root/tmp/x.log"
  in_root "$root" DISPLAY="$DISPLAY" TAMARO_SEED=$title_seed TAMARO_EVENT_LOG=/tmp/x.log -- tamaro /s \
    >"$work/x-$name.out" 2>&1 &
  saver=$!
  wait_line "$root/tmp/x.log" '^block' 15 || fail "$name: the saver drew no block on X: $(cat "$work/x-$name.out")"
  grep -q '^presenter MIT-SHM' "$root/tmp/x.log" || fail "$name: on X the presenter is not MIT-SHM: $(grep presenter "$root/tmp/x.log")"
  geometry=$(xdotool getwindowgeometry "$(wait_window '^Form1$' 5)" 2>/dev/null)
  echo "$geometry" | grep -q "Geometry: 1280x720" || fail "$name: the saver does not cover the X screen: $geometry"
  screenshot "$work/x-$name-1.png"
  sleep 1
  screenshot "$work/x-$name-2.png"
  [ "$(compare -metric AE "$work/x-$name-1.png" "$work/x-$name-2.png" null: 2>&1)" != 0 ] ||
    fail "$name: the saver does not draw on X"
  xdotool key a
  wait_line "$root/tmp/x.log" "hint shown" 3 || fail "$name: a key brought no hint on X"
  hint=$(wait_window '^Tamaro$' 3) && geometry=$(xdotool getwindowgeometry "$hint")
  wait_colour "$work/x-$name-hint.png" 300x34+490+343 '#000080' 0 5000 5 ||
    fail "$name: the hint is not at the centre of the X screen: $geometry"
  xdotool key Escape
  wait_exit "$saver" 5
  [ "$exit_status" = 0 ] || fail "$name: Escape in the hint ended the saver on X with $exit_status"
  grep -q "QStandardPaths" "$work/x-$name.out" &&
    fail "$name: Qt warned about the runtime folder: $(cat "$work/x-$name.out")"

  # The settings dialog opens.
  in_root "$root" DISPLAY="$DISPLAY" -- tamaro /c >"$work/dialog-$name.out" 2>&1 &
  saver=$!
  wait_window '^Tamaro$' 10 >/dev/null || fail "$name: tamaro /c opened no dialog: $(cat "$work/dialog-$name.out")"
  screenshot "$work/dialog-$name.png"
  kill "$saver" 2>/dev/null
  wait "$saver" 2>/dev/null
  grep -q "QStandardPaths" "$work/dialog-$name.out" &&
    fail "$name: Qt warned the dialog about the runtime folder: $(cat "$work/dialog-$name.out")"
  kill "$x_pid" 2>/dev/null
  wait "$x_pid" 2>/dev/null
  x_pid=
  umount "$root/tmp/.X11-unix" && unset 'mounted[-1]'
  unset DISPLAY
}

# The saver on a headless sway (the layer shell) with no X server: covered,
# drawing, the hint at the centre, Escape.
check_sway() {  # name root
  local name=$1 root=$2 saver shot="$work/sway-$name.png" i keyboard
  printf 'output * bg #00ff00 solid_color\ndefault_border none\n' >"$work/sway.conf"
  start_sway
  bind_root "$compositor_dir" "$root$compositor_dir" || return
  wtype -s 3600000 -k Shift_L &
  keyboard=$!
  sleep 0.3
  : >"$root/tmp/sway.log"
  in_root "$root" XDG_RUNTIME_DIR="$compositor_dir" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" TAMARO_SEED=5 \
    TAMARO_EVENT_LOG=/tmp/sway.log -- tamaro /s >"$work/sway-$name.out" 2>&1 &
  saver=$!
  wait_line "$root/tmp/sway.log" '^presenter layer shell' 10 ||
    fail "$name: no layer-shell presenter under sway: $(cat "$root/tmp/sway.log" "$work/sway-$name.out")"
  wait_line "$root/tmp/sway.log" '^block' 10 || fail "$name: the saver drew no block under sway"
  for i in $(seq 1 30); do
    grim -o HEADLESS-1 "$shot" 2>/dev/null && [ "$(count_colour "$shot" 1920x1080+0+0 '#00ff00')" = 0 ] && break
    sleep 0.1
  done
  [ "$(count_colour "$shot" 1920x1080+0+0 '#00ff00')" = 0 ] || fail "$name: the saver does not cover sway's output"
  sleep 1
  grim -o HEADLESS-1 "$work/sway-$name-later.png" 2>/dev/null
  [ "$(compare -metric AE "$shot" "$work/sway-$name-later.png" null: 2>&1)" != 0 ] ||
    fail "$name: the saver does not draw under sway"
  wtype -s 150 a
  wait_line "$root/tmp/sway.log" "hint shown" 3 || fail "$name: a key brought no hint under sway"
  local size w h
  size=$(identify -format '%w %h' "$shot")
  read -r w h <<<"$size"
  for i in $(seq 1 15); do
    grim -o HEADLESS-1 "$shot" 2>/dev/null &&
      [ "$(count_colour "$shot" "300x34+$((w / 2 - 150))+$((h / 2 - 17))" '#000080')" -ge 5000 ] && break
    sleep 0.2
  done
  [ "$(count_colour "$shot" "300x34+$((w / 2 - 150))+$((h / 2 - 17))" '#000080')" -ge 5000 ] ||
    fail "$name: the hint is not at the centre of sway's output"
  wtype -s 150 -k Escape
  wait_exit "$saver" 5
  [ "$exit_status" = 0 ] || fail "$name: Escape in the hint ended the saver under sway with $exit_status"
  kill "$keyboard" "$sway_pid" 2>/dev/null
  wait "$keyboard" "$sway_pid" 2>/dev/null
  umount "$root$compositor_dir" && unset 'mounted[-1]'
}

# The saver on a headless weston (fullscreen toplevels) with no X server:
# covered and drawing. weston's headless backend has no input devices.
check_weston() {  # name root
  local name=$1 root=$2 saver i dir="$work/weston-$name"
  start_weston "$dir" || { fail "$name: weston did not start"; return; }
  local weston=$weston_pid
  bind_root "$dir" "$root$dir" || return
  : >"$root/tmp/weston.log"
  in_root "$root" XDG_RUNTIME_DIR="$dir" WAYLAND_DISPLAY="$dir/wayland-w" TAMARO_EVENT_LOG=/tmp/weston.log \
    -- tamaro /s >"$work/weston-$name.out" 2>&1 &
  saver=$!
  wait_line "$root/tmp/weston.log" '^presenter xdg shell' 10 ||
    fail "$name: no fullscreen toplevels under weston: $(cat "$root/tmp/weston.log" "$work/weston-$name.out")"
  wait_line "$root/tmp/weston.log" '^block' 10 || fail "$name: the saver drew no block under weston"
  sleep 1
  weston_shot "$work/weston-$name-1.png"
  [ "$(count_colour "$work/weston-$name-1.png" 800x600+0+0 '#00ff00' 2>/dev/null)" = 0 ] ||
    fail "$name: the saver does not cover weston's output"
  sleep 1
  weston_shot "$work/weston-$name-2.png"
  [ "$(compare -metric AE "$work/weston-$name-1.png" "$work/weston-$name-2.png" null: 2>&1)" != 0 ] ||
    fail "$name: the saver does not draw under weston"
  kill "$saver" 2>/dev/null
  wait "$saver" 2>/dev/null
  local green=0
  for i in $(seq 1 20); do
    weston_shot "$work/weston-$name-after.png" &&
      green=$(count_colour "$work/weston-$name-after.png" 800x600+0+0 '#00ff00') && [ "$green" -ge 470000 ] && break
    sleep 0.25
  done
  [ "$green" -ge 470000 ] || fail "$name: weston's output is not green again after the saver ended"
  # The dialog opens on Qt's Wayland platform (there is no X server): a
  # window over weston's green background.
  in_root "$root" XDG_RUNTIME_DIR="$dir" WAYLAND_DISPLAY="$dir/wayland-w" -- tamaro /c \
    >"$work/weston-dialog-$name.out" 2>&1 &
  local dialog=$!
  for i in $(seq 1 40); do
    sleep 0.25
    weston_shot "$work/weston-dialog-$name.png" || continue
    green=$(count_colour "$work/weston-dialog-$name.png" 800x600+0+0 '#00ff00')
    [ "$green" -lt 400000 ] && break
  done
  [ "$green" -lt 400000 ] && [ "$green" -gt 100000 ] ||
    fail "$name: tamaro /c showed no window under weston ($green green pixels of 480000)"
  kill -0 "$dialog" 2>/dev/null || fail "$name: tamaro /c ended under weston: $(cat "$work/weston-dialog-$name.out")"
  kill "$dialog" "$weston" 2>/dev/null
  wait "$dialog" "$weston" 2>/dev/null
  umount "$root$dir" && unset 'mounted[-1]'
}

for release in bookworm trixie; do
  check_case "$release" recommends
  check_case "$release" no-recommends --no-install-recommends
done
check_upgrade
echo "clean root: done in $((SECONDS - started)) s"
finish clean_root /dev/null /dev/null
