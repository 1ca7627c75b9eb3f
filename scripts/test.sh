#!/usr/bin/env bash
# Builds Tamaro and runs every test: the package lists, then once in a
# release build (warnings as errors under CI), then tamaro.scr under Wine,
# the web page in headless Chromium, the docs, a release (the Debian
# packages for Debian 12 and 13, each built in a clean root of its release,
# lintian and the hardening, built twice to the same bytes, installed into
# clean roots of both releases and upgraded from one to the other), the
# real-window tests once more in a root of the other Debian release against
# its package, then once more with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run test displays
bash tests/commands/packages_test.sh

preset=release
[ -n "${CI:-}" ] && preset=ci
jobs=$(nproc)

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset"

# tamaro.scr, cross-compiled, and its smoke tests under Wine.
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
bash tests/wine/wine_test.sh build/windows/tamaro.scr

# The web page, built with emscripten, and its tests in headless Chromium.
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
python3 tests/web/web_test.py chromium build/web "build/$preset/tamaro-render"

# The README and docs/ as a reader uses them, and a release: every artifact
# there, its sums, version, licence, lintian and the hardening (the two
# releases' packages each built in a clean root of its release: about three
# minutes each where the roots are kept, five more where they are made);
# the packages' files and relations; the Debian 13 packages built again in
# a clean root under another build folder, with the .scr and the page, and
# compared byte for byte (about four minutes); the packages installed into
# clean roots of both releases, with and without their recommends, and run
# there, and the Debian 12 ones upgraded to Debian 13 (about six minutes);
# the real-window tests in a root of the other release (about eight
# minutes, four more where the root is made).
bash tests/commands/docs_test.sh "build/$preset"
bash scripts/release.sh
bash tests/commands/release_test.sh dist
version_id=$(. /etc/os-release && echo "${VERSION_ID:-}")
bash tests/commands/package_test.sh "build/$preset" dist/tamaro_*~"deb${version_id}"_amd64.deb \
  dist/tamaro-render_*~"deb${version_id}"_amd64.deb
bash tests/commands/reproducible_test.sh dist
bash tests/install/clean_root_test.sh dist "build/$preset/tamaro-render"
case "$version_id" in 12) other=trixie mark=deb13 ;; *) other=bookworm mark=deb12 ;; esac
rm -rf "build/deb-$other" && mkdir -p "build/deb-$other" && cp dist/*~"$mark"_amd64.deb "build/deb-$other/"
bash tests/install/displays_in_root.sh "$other" "build/deb-$other" "build/$preset"
# The README's run command on a fresh machine of the other release: it
# installs, builds and ends with its no-display line (about five minutes).
bash tests/install/run_command_test.sh "$other"

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" ctest --preset sanitize
