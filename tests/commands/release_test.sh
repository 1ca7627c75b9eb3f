#!/usr/bin/env bash
# A release folder as scripts/release.sh leaves it: every artifact there and
# nothing else, SHA256SUMS verifies them all, each says the version
# CMakeLists.txt gives (the Debian package's control field, the .scr's
# version resource, the page's code, the files' names) and carries the
# licence; lintian finds nothing in the packages; both programs are
# hardened, and tamaro.scr is relocatable, with DEP and the stack protector.
#   bash tests/commands/release_test.sh DIST
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
dist=$1
failed=0
fail() { echo "FAIL: $*"; failed=1; }
version=$(sed -n 's/^project(Tamaro VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "FAIL: no version in CMakeLists.txt"; exit 1; }

deb="$dist/tamaro_${version}_amd64.deb" dbgsym="$dist/tamaro-dbgsym_${version}_amd64.deb"
files="SHA256SUMS
tamaro-$version-web.zip
tamaro-$version-windows.zip
tamaro-dbgsym_${version}_amd64.deb
tamaro.scr
tamaro_${version}_amd64.deb"
[ "$(cd "$dist" && ls | sort)" = "$(echo "$files" | sort)" ] || fail "$dist holds $(cd "$dist" && ls | tr '\n' ' ')"
for file in $files; do
  [ -s "$dist/$file" ] || fail "no $file in $dist"
done
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
[ "$(grep -c . "$dist/SHA256SUMS")" = 5 ] || fail "SHA256SUMS names $(grep -c . "$dist/SHA256SUMS") files, not 5"

# Debian's checks: lintian at its most demanding reports nothing.
tags=$(lintian -I --pedantic --tag-display-limit 0 "$deb" "$dbgsym" 2>&1 | grep -v '^running with root privileges')
[ -z "$tags" ] || fail "lintian: $tags"
# Both programs hardened. Control-flow protection is compiled in (endbr64 at
# the functions' entries), but the program's IBT/SHSTK note, which
# hardening-check reads, needs every linked object to carry it, and Debian
# 12's C start files do not (docs/linux.md).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
for program in tamaro tamaro-render; do
  report=$(hardening-check --nocfprotection "$work/root/usr/bin/$program" 2>&1) || fail "hardening-check $program: $report"
  for line in "Position Independent Executable: yes" "Stack protected: yes" "Fortify Source functions: yes" \
    "Read-only relocations: yes" "Immediate binding: yes"; do
    echo "$report" | grep -q "$line" || fail "$program is not hardened: no \"$line\" in $report"
  done
  endbr=$(objdump -d --no-show-raw-insn "$work/root/usr/bin/$program" | grep -c 'endbr64')
  [ "$endbr" -gt 500 ] || fail "$program has $endbr endbr64 instructions: built without -fcf-protection?"
done
hardening-check "$work/root/usr/bin/tamaro-render" | grep -q "Stack clash protection: yes" ||
  fail "tamaro-render has no stack-clash protection"
# The Windows image: relocatable at a high-entropy base, DEP, no link time
# (the same bytes each build), the stack protector (its report text).
pe=$(x86_64-w64-mingw32-objdump -p "$dist/tamaro.scr")
for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
  echo "$pe" | grep -q "^[[:space:]]*$flag$" || fail "tamaro.scr lacks $flag"
done
echo "$pe" | grep -q "^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970$" || fail "tamaro.scr carries a link time"
grep -q "stack smashing detected" "$dist/tamaro.scr" || fail "tamaro.scr has no stack protector"

[ "$(dpkg-deb -f "$dist/tamaro_${version}_amd64.deb" Version)" = "$version" ] || fail "the package's version"
# The .scr's version resource: UTF-16 strings, read at either byte offset.
{ iconv -c -f UTF-16LE -t UTF-8 <"$dist/tamaro.scr"; tail -c +2 "$dist/tamaro.scr" | iconv -c -f UTF-16LE -t UTF-8; } \
  2>/dev/null | tr -c '[:print:]' '\n' | grep -qx "$version" || fail "the .scr's version resource does not say $version"
python3 - "$dist" "$version" "$root" <<'PY' || fail "the zips"
import sys, zipfile
dist, version, root = sys.argv[1:4]
windows = zipfile.ZipFile(f"{dist}/tamaro-{version}-windows.zip")
assert sorted(windows.namelist()) == ["LICENSE.txt", "README.txt", "tamaro.scr"], windows.namelist()
assert version in windows.read("README.txt").decode(), "the readme's version"
licence = open(f"{root}/LICENSE", "rb").read()
assert windows.read("LICENSE.txt") == licence.replace(b"\n", b"\r\n"), "the Windows zip's licence"
assert windows.read("tamaro.scr") == open(f"{dist}/tamaro.scr", "rb").read(), "the zip's tamaro.scr"
web = zipfile.ZipFile(f"{dist}/tamaro-{version}-web.zip")
assert sorted(web.namelist()) == ["LICENSE.txt", "tamaro.html", "tamaro.js", "tamaro.wasm"], web.namelist()
assert web.read("LICENSE.txt") == licence, "the web zip's licence"
assert version.encode() in web.read("tamaro.wasm"), "the page's version"
PY
[ "$failed" = 0 ] && echo "release: all checks passed"
exit "$failed"
