# A headless sway of a test's or a benchmark's own, with two outputs. Source
# it once `work` (a directory of the caller's) and `started_pids` (an array
# of what to stop at the end) are set, write the configuration to
# "$work/sway.conf", then call start_sway: it exports WAYLAND_DISPLAY and
# SWAYSOCK and sets sway_pid.
#
# sway refuses to run as root: run by root, the compositor runs as nobody
# with a private runtime directory of its own (run by a user, as that user);
# the saver and the tools reach its socket by its absolute path.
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

start_sway() {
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
