#!/usr/bin/env bash
# Makes a release into dist/: the Debian packages for Debian 12 and for
# Debian 13 (tamaro and tamaro-render, each with its debug symbols), each
# built by dpkg-buildpackage from debian/ in a clean root of its release
# (scripts/build-deb.sh), tamaro.scr and a zip of it
# with a short readme and the licence, the web page's three files and the
# licence as a zip, and SHA256SUMS. The version is the one CMakeLists.txt
# gives; every artifact says it. Built twice, from any two folders, a
# release is the same byte for byte: every time in it is the last commit's
# (SOURCE_DATE_EPOCH), and no build path, time or user goes into a file.
#   bash scripts/release.sh [--release bookworm|trixie]
# --release: the packages of that release alone (the twice-built test's
# second build).
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "") releases=(bookworm trixie) ;;
  --release)
    case "${2:-}" in bookworm | trixie) releases=("$2") ;; *)
      echo "release: --release takes bookworm or trixie, not \"${2:0:40}\"" >&2; exit 2 ;; esac ;;
  *) echo "usage: release.sh [--release bookworm|trixie]" >&2; exit 2 ;;
esac

bash scripts/setup.sh run test
version=$(sed -n 's/^project(Tamaro VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }
changelog_version=$(dpkg-parsechangelog -S Version)
[ "$changelog_version" = "$version" ] ||
  { echo "release: debian/changelog says $changelog_version, CMakeLists.txt $version" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || dpkg-parsechangelog -S Timestamp)
fi
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C.UTF-8
umask 022
jobs=$(nproc)

# The Debian packages, one set per release.
rm -rf build/deb
for release in "${releases[@]}"; do
  bash scripts/build-deb.sh "$release" "build/deb/$release"
done

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target tamaro
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs" --target tamaro

rm -rf dist
mkdir dist
cp build/deb/*/*.deb dist/
cp build/windows/tamaro.scr dist/
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/README.txt" <<TEXT
Tamaro $version, a full-screen screen saver for Windows.

To install it, right-click tamaro.scr and choose Install (or copy it into
C:\\Windows\\System32), then pick Tamaro in Settings > Personalisation >
Lock screen > Screen saver. Settings... opens its dialog, with a test button
for each pattern. A key or a burst of mouse movement brings up a small
hint: Escape in it ends the saver.

tamaro.scr is one file and needs no DLL beyond Windows' own. Tamaro is free
software under the MIT licence: see LICENSE.txt.
TEXT
sed -i 's/$/\r/' "$work/README.txt"
sed 's/$/\r/' LICENSE >"$work/LICENSE.txt"
# A zip whose entries carry the last commit's time and fixed permissions, in
# the order given: ZIP NAME=FILE...
zip_files() {
  python3 - "$@" <<'PY'
import os, sys, time, zipfile
epoch = max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800)  # zip times start in 1980
stamp = time.gmtime(epoch)[:6]
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
    for entry in sys.argv[2:]:
        name, path = entry.split("=", 1)
        info = zipfile.ZipInfo(name, stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o100644 << 16
        info.create_system = 3
        with open(path, "rb") as source:
            archive.writestr(info, source.read())
PY
}
zip_files "dist/tamaro-$version-windows.zip" tamaro.scr=build/windows/tamaro.scr \
  README.txt="$work/README.txt" LICENSE.txt="$work/LICENSE.txt"
zip_files "dist/tamaro-$version-web.zip" tamaro.html=build/web/tamaro.html tamaro.js=build/web/tamaro.js \
  tamaro.wasm=build/web/tamaro.wasm LICENSE.txt=LICENSE
(cd dist && sha256sum -- * >SHA256SUMS)
echo "release $version in dist/:"
ls -l dist
