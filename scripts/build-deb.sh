#!/usr/bin/env bash
# Builds Tamaro's Debian packages for one Debian release as Debian's build
# daemons do: in a clean root of that release (scripts/debian-root.sh) that
# holds build-essential and the Build-Depends of debian/control alone, by
# dpkg-buildpackage, as a user who is not root. The packages' version is
# CMakeLists.txt's with the release's mark, ~deb12 or ~deb13, from an entry
# added to the changelog of a copy of the sources: the Debian 12 build
# orders before the Debian 13 one, so that a dist-upgrade takes it along,
# and both before a plain version. Writes the .deb files (tamaro,
# tamaro-render and their debug symbols), the .buildinfo and the build's log
# into OUT. The build's folder in the root is a new one each time, as on
# Debian's build daemons, so that no build path can reach a file unseen.
# Needs root.
#   bash scripts/build-deb.sh RELEASE OUT
# RELEASE: bookworm (Debian 12) or trixie (Debian 13).
set -euo pipefail
[ $# = 2 ] || { echo "usage: build-deb.sh bookworm|trixie OUT" >&2; exit 2; }
release=$1 out=$2
case "$release" in
  bookworm) mark=deb12 name='Debian 12 "bookworm"' ;;
  trixie) mark=deb13 name='Debian 13 "trixie"' ;;
  *) echo "build-deb: no such release: $release (bookworm, trixie)" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(Tamaro VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "build-deb: no version in CMakeLists.txt" >&2; exit 1; }
[ "$(dpkg-parsechangelog -S Version)" = "$version" ] ||
  { echo "build-deb: debian/changelog says $(dpkg-parsechangelog -S Version), CMakeLists.txt $version" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || dpkg-parsechangelog -S Timestamp)
fi
export SOURCE_DATE_EPOCH
jobs=$(nproc)
mkdir -p "$out"
out=$(cd "$out" && pwd)

source scripts/root-mounts.sh
work=$(mktemp -d)
trap 'leave_folder "$work" || true' EXIT

# The sources, their changelog opened by the release's entry, dated by the
# last commit (so a build's every time is that one), and at least a second
# after the entry before it.
sources="$work/build/tamaro-$version"
bash scripts/copy-sources.sh "$sources"
dated=$(dpkg-parsechangelog -S Timestamp)
dated=$((SOURCE_DATE_EPOCH > dated ? SOURCE_DATE_EPOCH : dated + 1))
{
  echo "tamaro ($version~$mark) $release; urgency=medium"
  echo
  echo "  * Built for $name."
  echo
  echo " -- $(dpkg-parsechangelog -S Maintainer)  $(LC_ALL=C date -u -R -d "@$dated")"
  echo
  cat debian/changelog
} >"$sources/debian/changelog"
build="DEB_BUILD_OPTIONS=parallel=$jobs SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8"

[ "$(id -u)" = 0 ] || { echo "build-deb: needs root (a clean root of $release, and chroot)" >&2; exit 1; }
# The root holds build-essential and the Build-Depends (kept so between
# builds, see debian-root.sh); apt-get build-dep then checks them against
# debian/control, versions and all.
root="$work/root"
build_depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' debian/control | sed -e 's/^Build-Depends://' -e '/^[A-Z]/d' |
  tr ',' '\n' | sed -e 's/(.*)//' -e 's/[[:space:]]//g' -e 's/^debhelper-compat$/debhelper/' | grep -v '^$')
# shellcheck disable=SC2086 # one package a word
bash scripts/debian-root.sh "$release" buildd "$root" $build_depends
bind /proc "$root/proc"
bind /dev "$root/dev" --rbind
# Downloaded packages are kept beside the roots, so that a build fetches
# only what changed since the last.
archives=$roots_cache/archives-$release
mkdir -p "$archives/partial"
bind "$archives" "$root/var/cache/apt/archives"
mkdir -p "$root/build"
inside=$(mktemp -d "$root/build/XXXXXXXX")
mv "$work/build/tamaro-$version" "$inside/"
inside=${inside#"$root"}/tamaro-$version
chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
  apt-get build-dep -y -q -o APT::Install-Recommends=false "$inside" >"$out/build-deps-$release.log" 2>&1 ||
  { tail -n 20 "$out/build-deps-$release.log" >&2; echo "build-deb: the Build-Depends do not install on $release" >&2; exit 1; }
# The build, as nobody (Rules-Requires-Root: no).
chown -R nobody:nogroup "$root/build"
chmod 755 "$root${inside%/*}"
chroot "$root" setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i PATH=/usr/bin:/bin HOME=/nonexistent $build sh -c "umask 022 && cd $inside && dpkg-buildpackage -us -uc -b" \
  >"$out/build-$release.log" 2>&1 ||
  { tail -n 40 "$out/build-$release.log" >&2; echo "build-deb: dpkg-buildpackage failed in the $release root ($out/build-$release.log)" >&2; exit 1; }
cp "$root${inside%/*}"/*.deb "$root${inside%/*}"/*.buildinfo "$out/"
