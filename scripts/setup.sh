#!/usr/bin/env bash
# Installs the Debian packages of the lists named (run: deps/run-packages.txt,
# what building and running need; test: deps/test-packages.txt, what the
# tests, the cross builds, the benchmarks and the release need besides;
# displays: deps/displays-packages.txt, the servers and compositors of the
# real-window tests) that are not installed yet, with those of this
# machine's Debian release alone (deps/NAME-packages-CODENAME.txt). Needs
# root (or sudo) only when something is missing.
#   bash scripts/setup.sh run [test] [displays]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || { echo "setup: name the lists: run, test, displays" >&2; exit 2; }

# A list's packages of one release only, whose names differ between them,
# are in deps/NAME-packages-CODENAME.txt beside it.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
missing=()
for name in "$@"; do
  list="$here/deps/$name-packages.txt"
  [ -f "$list" ] || { echo "setup: no package list deps/$name-packages.txt" >&2; exit 2; }
  release_list="$here/deps/$name-packages-$codename.txt"
  [ -f "$release_list" ] || release_list=/dev/null
  while read -r pkg; do
    [ -n "$pkg" ] || continue
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    case "$status" in
      *"install ok installed"*) ;;
      *) missing+=("$pkg") ;;
    esac
  done < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list" "$release_list")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || {
    echo "setup: need root to install ${missing[*]}: run su -c 'bash scripts/setup.sh $*' as root, then this again" >&2
    exit 1
  }
  sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
