#!/usr/bin/env bash
# A release folder as scripts/release.sh leaves it: every artifact there,
# SHA256SUMS verifies them all, and each says the version CMakeLists.txt
# gives (the Debian package's control field, the .scr's version resource,
# the page's code, tamaro-render's --version, the files' names).
#   bash tests/commands/release_test.sh DIST
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
dist=$1
failed=0
fail() { echo "FAIL: $*"; failed=1; }
version=$(sed -n 's/^project(Tamaro VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "FAIL: no version in CMakeLists.txt"; exit 1; }

for file in tamaro.scr "tamaro-$version-windows.zip" "tamaro_${version}_amd64.deb" "tamaro-$version-web.zip" \
  tamaro-render SHA256SUMS; do
  [ -s "$dist/$file" ] || fail "no $file in $dist"
done
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
[ "$(grep -c . "$dist/SHA256SUMS")" = 5 ] || fail "SHA256SUMS names $(grep -c . "$dist/SHA256SUMS") files, not 5"

[ "$(dpkg-deb -f "$dist/tamaro_${version}_amd64.deb" Version)" = "$version" ] || fail "the package's version"
# The .scr's version resource: UTF-16 strings, read at either byte offset.
{ iconv -c -f UTF-16LE -t UTF-8 <"$dist/tamaro.scr"; tail -c +2 "$dist/tamaro.scr" | iconv -c -f UTF-16LE -t UTF-8; } \
  2>/dev/null | tr -c '[:print:]' '\n' | grep -qx "$version" || fail "the .scr's version resource does not say $version"
[ "$(QT_QPA_PLATFORM=offscreen "$dist/tamaro-render" --version)" = "tamaro-render $version" ] ||
  fail "tamaro-render --version"
python3 - "$dist" "$version" <<'PY' || fail "the zips"
import sys, zipfile
dist, version = sys.argv[1:3]
windows = zipfile.ZipFile(f"{dist}/tamaro-{version}-windows.zip")
assert sorted(windows.namelist()) == ["README.txt", "tamaro.scr"], windows.namelist()
assert version in windows.read("README.txt").decode(), "the readme's version"
assert windows.read("tamaro.scr") == open(f"{dist}/tamaro.scr", "rb").read(), "the zip's tamaro.scr"
web = zipfile.ZipFile(f"{dist}/tamaro-{version}-web.zip")
assert sorted(web.namelist()) == ["tamaro.html", "tamaro.js", "tamaro.wasm"], web.namelist()
assert version.encode() in web.read("tamaro.wasm"), "the page's version"
PY
[ "$failed" = 0 ] && echo "release: all checks passed"
exit "$failed"
