#!/usr/bin/env bash
# The package lists by purpose: deps/run-packages.txt (building and running),
# deps/test-packages.txt (the tests, the cross builds, the benchmarks, the
# release) and deps/displays-packages.txt (the real-window tests' servers
# and compositors). No package is in two lists or twice in one; every
# package of the test and display lists stands under a comment that says
# what needs it; and every pkg-config
# module the build of the programs asks for comes from a package of the run
# list, so that `bash scripts/run.sh` installs all it builds with; and the
# Debian package's Build-Depends are the run list.
#   bash tests/commands/packages_test.sh
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
run="$root/deps/run-packages.txt" test="$root/deps/test-packages.txt" displays="$root/deps/displays-packages.txt"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
packages() { sed -e 's/#.*//' -e 's/[[:space:]]//g' "$1" | grep -v '^$'; }

# (a list's packages of one release alone, whose names differ there, are in
# deps/NAME-packages-CODENAME.txt)
release_lists=("$root"/deps/*-packages-*.txt)
both=$(for list in "$run" "$test" "$displays" "${release_lists[@]}"; do packages "$list" | sort -u; done | sort | uniq -d)
[ -z "$both" ] || fail "in two lists: $both"
for list in "$run" "$test" "$displays" "${release_lists[@]}"; do
  twice=$(packages "$list" | sort | uniq -d)
  [ -z "$twice" ] || fail "twice in $(basename "$list"): $twice"
done
# A comment before each group of the test and display lists: what needs
# those packages.
cat "$test" "$displays" "${release_lists[@]}" | awk '/^#/ { said = 1; next } /^[[:space:]]*$/ { said = 0; next } { if (!said) print }' |
  while read -r package; do fail "$package has no comment that says what needs it"; done

# The modules of every pkg_check_modules in the programs' build (not the
# tests' or the benchmarks'), and the packages their .pc files come from.
modules=$(sed -n 's/.*pkg_check_modules([A-Z_]* REQUIRED IMPORTED_TARGET \(.*\))/\1/p' "$root/CMakeLists.txt")
[ -n "$modules" ] || fail "no pkg-config modules found in CMakeLists.txt"
for module in $modules; do
  dir=$(pkg-config --variable=pcfiledir "$module" 2>/dev/null) || { fail "pkg-config does not know $module"; continue; }
  owner=$(dpkg -S "$dir/$module.pc" 2>/dev/null | head -1 | cut -d: -f1)
  [ -n "$owner" ] || { fail "no package owns $dir/$module.pc"; continue; }
  packages "$run" | grep -qx "$owner" || fail "$module comes from $owner, which the run list does not name"
done

# The Debian package builds from the run list: its Build-Depends are that
# list (build-essential is implied there) and debhelper.
build_depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$root/debian/control" | sed -e 's/^Build-Depends://' -e '/^[A-Z]/d' |
  tr ',' '\n' | sed -e 's/(.*)//' -e 's/[[:space:]]//g' | grep -v '^$' | sort)
expected=$( (packages "$run" | grep -vx build-essential; echo debhelper-compat) | sort)
[ "$build_depends" = "$expected" ] ||
  fail "debian/control's Build-Depends differ from the run list: $(diff <(echo "$expected") <(echo "$build_depends") | grep '^[<>]' | tr '\n' ' ')"
[ "$failed" = 0 ] && echo "packages: all checks passed"
exit "$failed"
