#!/usr/bin/env bash
# The README and the pages under docs/ as a reader uses them: every
# relative link reaches a file (and a heading, where it names one), every
# script a command block names is there, and the programs say the version
# CMakeLists.txt gives.
#   bash tests/commands/docs_test.sh BUILD-DIR
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A heading's anchor as the forge makes it: lower case, spaces to dashes,
# punctuation other than dashes and underscores dropped.
anchors() { sed -n 's/^#\{1,6\} //p' "$1" | tr 'A-Z' 'a-z' | sed -e 's/ /-/g' -e 's/[^a-z0-9_\-]//g'; }

for page in "$root/README.md" "$root"/docs/*.md; do
  dir=$(dirname "$page")
  while read -r target; do
    case "$target" in http*|mailto:*|"") continue ;; esac
    file=${target%%#*} anchor=
    [ "$file" != "$target" ] && anchor=${target#*#}
    path="$dir/${file:-$(basename "$page")}"
    [ -e "$path" ] || { fail "$(basename "$page"): the link $target reaches nothing"; continue; }
    if [ -n "$anchor" ] && ! anchors "$path" | grep -qx "$anchor"; then
      fail "$(basename "$page"): no heading #$anchor in ${file:-this page}"
    fi
  done < <(grep -o '](\([^)]*\))' "$page" | sed 's/^](\(.*\))$/\1/')
  # Scripts named in its commands.
  while read -r script; do
    [ -f "$root/$script" ] || fail "$(basename "$page") names $script, which is not there"
  done < <(grep -o 'bash \(scripts\|bench\|tests\)/[A-Za-z0-9_/.-]*\.sh' "$page" | sed 's/^bash //' | sort -u)
done

version=$(sed -n 's/^project(Tamaro VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ "$("$build/tamaro" --version)" = "tamaro $version" ] || fail "tamaro --version: $("$build/tamaro" --version)"
[ "$(QT_QPA_PLATFORM=offscreen "$build/tamaro-render" --version)" = "tamaro-render $version" ] ||
  fail "tamaro-render --version: $(QT_QPA_PLATFORM=offscreen "$build/tamaro-render" --version)"

[ "$failed" = 0 ] && echo "docs: all checks passed"
exit "$failed"
