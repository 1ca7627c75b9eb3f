#!/usr/bin/env bash
# Builds Tamaro and shows it: until the Linux saver window lands, this
# renders a preview of the first pattern block with the headless renderer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tamaro-render
out=${1:-build/preview.png}
build/release/tamaro-render --first 9 --blocks 1 --png "$out" "${@:2}"
echo "preview written to $out"
