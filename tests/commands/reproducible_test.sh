#!/usr/bin/env bash
# A release builds byte for byte the same twice: the sources copied to
# another folder (another path, of another length), released there later,
# give the same files as DIST, the release made here. The time in both is
# the last commit's. Where a file differs, diffoscope says where.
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
if ! (cd "$copy" && bash scripts/release.sh >"$work/release.log" 2>&1); then
  tail -30 "$work/release.log"
  echo "FAIL: the second release did not build"
  exit 1
fi

[ "$(cd "$dist" && ls)" = "$(cd "$copy/dist" && ls)" ] ||
  fail "the releases hold other files: $(cd "$dist" && ls | tr '\n' ' ') and $(cd "$copy/dist" && ls | tr '\n' ' ')"
for file in "$dist"/*; do
  name=$(basename "$file")
  [ -f "$copy/dist/$name" ] || continue
  if ! cmp -s "$file" "$copy/dist/$name"; then
    fail "$name differs between the two builds"
    diffoscope --text - "$file" "$copy/dist/$name" 2>&1 | head -60
  fi
done
[ "$failed" = 0 ] && echo "reproducible: $(ls "$dist" | wc -l) files the same byte for byte"
exit "$failed"
