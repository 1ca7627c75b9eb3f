#!/usr/bin/env bash
# The README's run command on a fresh machine of another Debian release: in
# a minimal root of RELEASE made with mmdebstrap (scripts/debian-root.sh),
# as root, a copy of the sources, `bash scripts/run.sh`: it installs what
# building and running need (deps/run-packages.txt, by that release's
# names), builds the saver and the renderer, and, there being no display,
# ends with its no-display line and status 1. The programs it built run.
#   bash tests/install/run_command_test.sh RELEASE
set -u
release=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" = 0 ] || { echo "FAIL: needs root (mmdebstrap and chroot)"; exit 1; }
work=$(mktemp -d)
root="$work/root"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
source "$source_dir/scripts/root-mounts.sh"
trap 'leave_folder "$work" || echo "FAIL: mounts remain under $work"' EXIT
trap 'echo "FAIL: stopped by a signal"; exit 1' TERM INT

started=$SECONDS
bash "$source_dir/scripts/debian-root.sh" "$release" apt "$root" || { echo "FAIL: no $release root"; exit 1; }
bind /proc "$root/proc" || exit 1
archives=$roots_cache/archives-$release
mkdir -p "$archives/partial"
bind "$archives" "$root/var/cache/apt/archives" || exit 1
mkdir -p "$root/root/tamaro"
bash "$source_dir/scripts/copy-sources.sh" "$root/root/tamaro"

chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  bash -c 'cd /root/tamaro && bash scripts/run.sh' >"$work/run.out" 2>&1 </dev/null
status=$?
echo "run command on $release: ended with $status in $((SECONDS - started)) s"
[ "$status" = 1 ] || fail "bash scripts/run.sh ended with $status, not 1 (no display)"
grep -q '^no display here: run build/run/tamaro /s on a desktop, or draw without one:$' "$work/run.out" ||
  fail "bash scripts/run.sh did not end with its no-display line"
version=$(sed -n 's/^project(Tamaro VERSION \([0-9][0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
said=$(chroot "$root" /root/tamaro/build/run/tamaro --version 2>&1)
[ "$said" = "tamaro $version" ] || fail "the built tamaro --version says \"$said\""
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 \
  /root/tamaro/build/run/tamaro-render --first 9 --blocks 1 --size 160x120 --png /tmp/preview.png >/dev/null 2>&1 &&
  [ -s "$root/tmp/preview.png" ] || fail "the built tamaro-render drew no picture"
if [ "$failed" != 0 ]; then
  tail -n 30 "$work/run.out"
  exit 1
fi
echo "run command on $release: all checks passed"
