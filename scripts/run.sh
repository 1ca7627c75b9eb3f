#!/usr/bin/env bash
# Builds Tamaro and starts the saver full screen on this display
# (`scripts/run.sh /c` opens the settings dialog instead).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
cmake --preset run >/dev/null
cmake --build --preset run -j "$(nproc)" --target tamaro tamaro-render
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "no display here: run build/run/tamaro /s on a desktop, or draw without one:" >&2
  echo "  build/run/tamaro-render --first 9 --blocks 2 --png preview.png" >&2
  exit 1
fi
exec build/run/tamaro "${@:-/s}"
