#!/usr/bin/env bash
# Builds Tamaro and runs every test: the package lists, then once in a
# release build (warnings as errors under CI), then tamaro.scr under Wine,
# the web page in headless Chromium, the docs, a release (the Debian
# package, lintian and the hardening, built twice to the same bytes,
# installed into a clean Debian root), then once more with AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run test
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
# there, its sums, version, licence, lintian and the hardening (a few
# minutes: the package builds the programs again); the package's files and
# relations; the release made again in another folder, compared byte for
# byte (as long again); the package installed into a clean Debian root,
# with and without its recommends, and run there (about four minutes).
bash tests/commands/docs_test.sh "build/$preset"
bash scripts/release.sh
bash tests/commands/release_test.sh dist
bash tests/commands/package_test.sh "build/$preset" dist/tamaro_*_amd64.deb
bash tests/commands/reproducible_test.sh dist
bash tests/install/clean_root_test.sh dist/tamaro_*_amd64.deb "build/$preset/tamaro-render"

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" ctest --preset sanitize
