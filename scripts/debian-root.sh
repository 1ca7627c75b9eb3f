#!/usr/bin/env bash
# Makes a clean Debian root of RELEASE (bookworm or trixie) in FOLDER with
# mmdebstrap, from this machine's own apt sources (its codename swapped for
# RELEASE's), holding VARIANT's packages and those named, with the package
# lists kept (apt-get works inside at once). The root is kept as a tarball
# outside the repository, in $TAMARO_ROOTS (default ~/.cache/tamaro/roots),
# under a name that changes with what it holds; one older than a week is
# made again, so that a root follows its release's updates. Needs root.
#   bash scripts/debian-root.sh RELEASE VARIANT FOLDER [PACKAGE...]
# VARIANT: apt (what a user's minimal system holds) or buildd (that and
# build-essential, as Debian's build daemons start from).
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: debian-root.sh RELEASE apt|buildd FOLDER [PACKAGE...]" >&2; exit 2; }
release=$1 variant=$2 folder=$3
shift 3
case "$release" in bookworm | trixie) ;; *) echo "debian-root: no such release here: $release (bookworm, trixie)" >&2; exit 2 ;; esac
case "$variant" in apt | buildd) ;; *) echo "debian-root: no such variant: $variant (apt, buildd)" >&2; exit 2 ;; esac
[ "$(id -u)" = 0 ] || { echo "debian-root: needs root (mmdebstrap, and a root's files owned by their users)" >&2; exit 1; }

# This machine's sources as one-line entries, its own codename (in bookworm,
# bookworm-updates, bookworm-security) replaced by the release's.
host=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$host" ] || { echo "debian-root: this machine names no codename in /etc/os-release" >&2; exit 1; }
sources=$(awk '/^Types:/ { t = $2 } /^URIs:/ { u = $2 } /^Suites:/ { s = ""; for (i = 2; i <= NF; i++) s = s " " $i }
  /^Components:/ { c = ""; for (i = 2; i <= NF; i++) c = c " " $i; n = split(s, a, " "); for (i = 1; i <= n; i++) print t " " u " " a[i] c }' \
  /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
[ -n "$sources" ] || sources=$(grep -h '^deb ' /etc/apt/sources.list 2>/dev/null || true)
[ -n "$sources" ] || { echo "debian-root: no apt sources on this machine to make a root from" >&2; exit 1; }
sources=$(echo "$sources" | awk -v host="$host" -v release="$release" \
  '$1 == "deb" { sub("^" host, release, $3); print }' | sort -u)

packages=$(printf '%s\n' "$@" | sort -u | paste -sd, -)
source "$(dirname "$0")/root-mounts.sh"
cache=$roots_cache
mkdir -p "$cache"
key=$(printf '%s\n%s\n%s\n%s\n' "$release" "$variant" "$packages" "$sources" | sha256sum | cut -c1-16)
tarball="$cache/$release-$variant-$key.tar"
find "$cache" -maxdepth 1 -name '*.tar' -mtime +6 -delete
# (and the packages the roots' users downloaded beside them, after a month)
find "$cache" -mindepth 2 -maxdepth 2 -path '*/archives*/*.deb' -mtime +30 -delete
if [ ! -s "$tarball" ]; then
  started=$SECONDS
  echo "debian-root: making a $release root ($variant${packages:+ with $packages}) into $cache" >&2
  if ! echo "$sources" | mmdebstrap --quiet --format=tar --variant="$variant" --skip=cleanup/apt/lists \
      --aptopt='Acquire::Check-Valid-Until "false"' ${packages:+--include="$packages"} \
      "$release" "$tarball.new" - >"$cache/$release-$variant-$key.log" 2>&1; then
    tail -20 "$cache/$release-$variant-$key.log" >&2
    rm -f "$tarball.new"
    echo "debian-root: mmdebstrap did not make the $release root (its log: $cache/$release-$variant-$key.log)" >&2
    exit 1
  fi
  mv "$tarball.new" "$tarball"
  echo "debian-root: made in $((SECONDS - started)) s" >&2
fi
mkdir -p "$folder"
tar -xf "$tarball" -C "$folder" --numeric-owner
