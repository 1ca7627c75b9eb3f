#!/usr/bin/env bash
# Makes a release into dist/: tamaro.scr and a zip of it with a short
# readme, the Debian package, the web page's three files as a zip, and
# tamaro-render, with SHA256SUMS beside them. The version is the one
# CMakeLists.txt gives; every artifact says it.
#   bash scripts/release.sh [PRESET=release]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
bash scripts/setup.sh run test
version=$(sed -n 's/^project(Tamaro VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }
jobs=$(nproc)

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs" --target tamaro tamaro-render tamaro_data
rm -rf build/package
cpack --config "build/$preset/CPackConfig.cmake" -B build/package >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target tamaro
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs" --target tamaro

rm -rf dist
mkdir dist
cp build/windows/tamaro.scr dist/
cp "build/$preset/tamaro-render" dist/
cp build/package/tamaro_"$version"_*.deb dist/
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp build/windows/tamaro.scr "$work/"
cat >"$work/README.txt" <<TEXT
Tamaro $version, a full-screen screen saver for Windows.

To install it, right-click tamaro.scr and choose Install (or copy it into
C:\\Windows\\System32), then pick Tamaro in Settings > Personalisation >
Lock screen > Screen saver. Settings... opens its dialog, with a test button
for each pattern. A key or a burst of mouse movement brings up a small
hint: Escape in it ends the saver.

tamaro.scr is one file and needs no DLL beyond Windows' own.
TEXT
sed -i 's/$/\r/' "$work/README.txt"
python3 -m zipfile -c "dist/tamaro-$version-windows.zip" "$work/tamaro.scr" "$work/README.txt"
python3 -m zipfile -c "dist/tamaro-$version-web.zip" build/web/tamaro.html build/web/tamaro.js build/web/tamaro.wasm
(cd dist && sha256sum -- * >SHA256SUMS)
echo "release $version in dist/:"
ls -l dist
