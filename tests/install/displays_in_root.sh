#!/usr/bin/env bash
# The real-window tests once more on another Debian release: in a root of
# RELEASE made with mmdebstrap (scripts/debian-root.sh) that holds that
# release's X server, sway, KWin, GNOME Shell, Mutter, weston and the
# XScreenSaver daemon (deps/displays-packages.txt), against the release's
# packages installed there from DEBS (what a user of that release runs).
# Each test is the one ctest runs here, its command and time-out read from
# BUILD's test list: the programs under test become the installed ones, the
# tests' small helpers (an X client, a virtual pointer, an idle inhibitor)
# are BUILD's, and the servers and compositors are the root's own.
#   bash tests/install/displays_in_root.sh RELEASE DEBS BUILD
set -u
release=$1
debs=$(cd "$2" && pwd)
build=$(cd "$3" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" = 0 ] || { echo "FAIL: needs root (mmdebstrap and chroot)"; exit 1; }
work=$(mktemp -d)
root="$work/root"
source "$source_dir/scripts/root-mounts.sh"
# Whatever a test left running in the root ends before its mounts go.
trap 'end_processes_in "$root"; sleep 0.2; leave_folder "$work" || echo "FAIL: mounts remain under $work"' EXIT
trap 'echo "FAIL: stopped by a signal"; exit 1' TERM INT

started=$SECONDS
# (with the packages of that release alone, deps/displays-packages-RELEASE.txt)
packages=$(cat "$source_dir/deps/displays-packages.txt" "$source_dir/deps/displays-packages-$release.txt" 2>/dev/null |
  sed -e 's/#.*//' -e 's/[[:space:]]//g' | grep -v '^$')
# shellcheck disable=SC2086 # one package a word
bash "$source_dir/scripts/debian-root.sh" "$release" apt "$root" $packages || { echo "FAIL: no $release root"; exit 1; }
echo "displays on $release: the root ready in $((SECONDS - started)) s"
bind /proc "$root/proc" && bind /sys "$root/sys" --rbind && bind /dev "$root/dev" --rbind || exit 1
archives=$roots_cache/archives-$release
mkdir -p "$archives/partial"
bind "$archives" "$root/var/cache/apt/archives" || exit 1
# The sources, read-only, where the tests' scripts are found.
bind "$source_dir" "$root/tamaro-src" && mount -o remount,bind,ro "$root/tamaro-src" || exit 1

mkdir -p "$root/tmp/debs"
cp "$debs"/tamaro_*.deb "$debs"/tamaro-render_*.deb "$root/tmp/debs/"
if ! chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    sh -c 'apt-get install -y -q --no-install-recommends /tmp/debs/*.deb' >"$work/install.log" 2>&1; then
  tail -5 "$work/install.log"
  echo "FAIL: the $release packages do not install in the root"
  exit 1
fi
echo "displays on $release: tamaro $(chroot "$root" dpkg-query -W -f '${Version}' tamaro) installed"

# The display tests of BUILD's list, their paths turned into the root's:
# one line each, the name, the time-out and the command's words, split by
# tabs.
mkdir -p "$root/tamaro-helpers"
tests=$(ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, os, shutil, sys
build, source, helpers = sys.argv[1:4]
installed = {"tamaro": "/usr/bin/tamaro", "tamaro-render": "/usr/bin/tamaro-render"}
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command") or []
    if not any("/tests/displays/" in word for word in command):
        continue
    words = []
    for word in command:
        if word.startswith(build + "/"):
            name = os.path.basename(word)
            if name not in installed:
                shutil.copy(word, os.path.join(helpers, name))
            word = installed.get(name, "/tamaro-helpers/" + name)
        elif word.startswith(source + "/"):
            word = "/tamaro-src/" + word[len(source) + 1:]
        words.append(word)
    timeout = next((int(float(p["value"])) for p in test.get("properties", []) if p["name"] == "TIMEOUT"), 1500)
    print("\t".join([test["name"], str(timeout)] + words))
' "$build" "$source_dir" "$root/tamaro-helpers")
[ -n "$tests" ] || { echo "FAIL: no display tests in $build's list"; exit 1; }

passed=0 failed=0 failures=()
while IFS=$'\t' read -r -a fields; do
  name=${fields[0]} timeout=${fields[1]}
  begun=$SECONDS
  timeout -k 10 "$timeout" chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    "${fields[@]:2}" >"$work/$name.log" 2>&1 </dev/null
  status=$?
  if [ "$status" = 0 ]; then
    passed=$((passed + 1))
    echo "displays on $release: $name passed in $((SECONDS - begun)) s"
  else
    failed=$((failed + 1))
    failures+=("$name")
    [ "$status" = 124 ] && echo "FAIL: $name ran longer than $timeout s"
    echo "displays on $release: $name FAILED ($status) in $((SECONDS - begun)) s:"
    # Its failures first (a long log's end may hold none), then its end.
    grep '^FAIL' "$work/$name.log" | head -n 10 | sed 's/^/    /'
    tail -n 30 "$work/$name.log" | sed 's/^/    /'
  fi
  # What a test left running in the root (its time-out) ends before the next.
  end_processes_in "$root"
done <<<"$tests"
echo "displays on $release: done in $((SECONDS - started)) s${failures:+; failed: ${failures[*]}}"
echo "$release: $passed passed, $failed failed"
[ "$failed" = 0 ]
