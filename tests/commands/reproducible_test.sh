#!/usr/bin/env bash
# A release builds byte for byte the same twice: the sources copied to
# another folder (another path, of another length), released there later
# (`release.sh --release trixie`: the Debian 13 packages, built again in a
# clean root of that release under another build folder), give the same
# files as DIST, the release made here: tamaro.scr, the zips and the four
# Debian 13 packages. The time in both is the last commit's. Where a file
# differs, diffoscope says where. (A build on this machine is no second
# build of the same thing: the packages it has installed need not be the
# versions a clean root gets today, and their headers reach the debug
# symbols; what built a package is in its .buildinfo.)
#   bash tests/commands/reproducible_test.sh DIST
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
dist=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
copy="$work/another/place/for/the/sources"
bash "$root/scripts/copy-sources.sh" "$copy"
if ! (cd "$copy" && bash scripts/release.sh --release trixie >"$work/release.log" 2>&1); then
  tail -30 "$work/release.log"
  echo "FAIL: the second release did not build"
  exit 1
fi

# Every file of the second release but its sums is one of DIST's: the .scr,
# the two zips and the four Debian 13 packages.
compared=0
[ "$(cd "$copy/dist" && ls | grep -vcx SHA256SUMS)" = 7 ] || fail "the second release holds $(cd "$copy/dist" && ls | tr '\n' ' ')"
for file in "$copy/dist"/*; do
  name=$(basename "$file")
  [ "$name" = SHA256SUMS ] && continue
  [ -f "$dist/$name" ] || { fail "$name is in the second release only"; continue; }
  compared=$((compared + 1))
  file=$dist/$name
  if ! cmp -s "$file" "$copy/dist/$name"; then
    fail "$name differs between the two builds"
    diffoscope --text - "$file" "$copy/dist/$name" 2>&1 | head -60
  fi
done
[ "$failed" = 0 ] && echo "reproducible: $compared files the same byte for byte"
exit "$failed"
