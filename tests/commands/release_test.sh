#!/usr/bin/env bash
# A release folder as scripts/release.sh leaves it: every artifact there and
# nothing else, SHA256SUMS verifies them all, each says the version
# CMakeLists.txt gives (the Debian package's control field, the .scr's
# version resource, the page's code, the files' names) and carries the
# licence; lintian of each package's own Debian release finds nothing in
# it; both programs are hardened in both releases' packages, and tamaro.scr
# is relocatable, with DEP and the stack protector.
#   bash tests/commands/release_test.sh DIST
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
dist=$1
failed=0
fail() { echo "FAIL: $*"; failed=1; }
version=$(sed -n 's/^project(Tamaro VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "FAIL: no version in CMakeLists.txt"; exit 1; }

marks="deb12 deb13"
files="SHA256SUMS
tamaro-$version-web.zip
tamaro-$version-windows.zip
tamaro.scr"
for mark in $marks; do
  for package in tamaro tamaro-dbgsym tamaro-render tamaro-render-dbgsym; do
    files="$files
${package}_$version~${mark}_amd64.deb"
  done
done
[ "$(cd "$dist" && ls | sort)" = "$(echo "$files" | sort)" ] || fail "$dist holds $(cd "$dist" && ls | tr '\n' ' ')"
for file in $files; do
  [ -s "$dist/$file" ] || fail "no $file in $dist"
done
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
[ "$(grep -c . "$dist/SHA256SUMS")" = 11 ] || fail "SHA256SUMS names $(grep -c . "$dist/SHA256SUMS") files, not 11"

work=$(mktemp -d)
source "$root/scripts/root-mounts.sh"
trap 'leave_folder "$work" || true' EXIT
host=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
for mark in $marks; do
  case "$mark" in deb12) release=bookworm ;; deb13) release=trixie ;; esac
  debs=()
  for package in tamaro tamaro-dbgsym tamaro-render tamaro-render-dbgsym; do
    debs+=("$dist/${package}_$version~${mark}_amd64.deb")
  done
  # Debian's checks at their most demanding report nothing: lintian of the
  # release the packages are for (this machine's, or in a root of that
  # release, kept between runs).
  if [ "$release" = "$host" ]; then
    tags=$(lintian -I --pedantic --tag-display-limit 0 "${debs[@]}" 2>&1 | grep -v '^running with root privileges')
  else
    if [ ! -d "$work/lintian-$release" ]; then
      bash "$root/scripts/debian-root.sh" "$release" apt "$work/lintian-$release" lintian >/dev/null ||
        fail "no $release root for its lintian"
    fi
    mkdir -p "$work/lintian-$release/tmp/debs" && cp "${debs[@]}" "$work/lintian-$release/tmp/debs/"
    bind /proc "$work/lintian-$release/proc" || fail "cannot mount /proc in the $release root"
    tags=$(chroot "$work/lintian-$release" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 \
      sh -c 'lintian -I --pedantic --tag-display-limit 0 /tmp/debs/*.deb' 2>&1 | grep -v '^running with root privileges')
    unbind_all
  fi
  [ -z "$tags" ] || fail "lintian of $release: $tags"
  [ "$(dpkg-deb -f "${debs[0]}" Version)" = "$version~$mark" ] || fail "the $release package's version: $(dpkg-deb -f "${debs[0]}" Version)"
  # Both programs hardened. Control-flow protection is compiled in (endbr64
  # at the functions' entries), but the program's IBT/SHSTK note, which
  # hardening-check reads, needs every linked object to carry it, and Debian
  # 12's C start files do not (docs/linux.md).
  dpkg-deb -x "${debs[0]}" "$work/root-$mark"
  dpkg-deb -x "${debs[2]}" "$work/root-$mark"
  for program in tamaro tamaro-render; do
    report=$(hardening-check --nocfprotection "$work/root-$mark/usr/bin/$program" 2>&1) || fail "hardening-check $program ($mark): $report"
    for line in "Position Independent Executable: yes" "Stack protected: yes" "Fortify Source functions: yes" \
      "Read-only relocations: yes" "Immediate binding: yes"; do
      echo "$report" | grep -q "$line" || fail "$program ($mark) is not hardened: no \"$line\" in $report"
    done
    endbr=$(objdump -d --no-show-raw-insn "$work/root-$mark/usr/bin/$program" | grep -c 'endbr64')
    [ "$endbr" -gt 500 ] || fail "$program ($mark) has $endbr endbr64 instructions: built without -fcf-protection?"
  done
  # Stack-clash probes (a page at a time: sub $0x1000,%rsp, then a touch),
  # which the compiler puts only into frames larger than a page: the
  # renderer has such frames. (Debian 12's hardening-check does not find
  # the probes GCC 14 lays out, so the disassembly is read here.)
  objdump -d --no-show-raw-insn "$work/root-$mark/usr/bin/tamaro-render" |
    grep -A1 'sub[[:space:]]*\$0x1000,%rsp' | grep -q 'or[lq]\?[[:space:]]*\$0x0,(%rsp)' ||
    fail "tamaro-render ($mark) has no stack-clash protection"
done
# The Windows image: relocatable at a high-entropy base, DEP, no link time
# (the same bytes each build), the stack protector (its report text).
pe=$(x86_64-w64-mingw32-objdump -p "$dist/tamaro.scr")
for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
  echo "$pe" | grep -q "^[[:space:]]*$flag$" || fail "tamaro.scr lacks $flag"
done
echo "$pe" | grep -q "^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970$" || fail "tamaro.scr carries a link time"
grep -q "stack smashing detected" "$dist/tamaro.scr" || fail "tamaro.scr has no stack protector"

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
