#!/usr/bin/env bash
# Copies the sources of this checkout into FOLDER: what git tracks and would
# track, as it stands in the work tree; outside a clone, every file but the
# builds' (build/, dist/). The release builds its package from such a copy,
# and its twice-built test releases again from one.
#   bash scripts/copy-sources.sh FOLDER
set -euo pipefail
[ $# = 1 ] || { echo "usage: copy-sources.sh FOLDER" >&2; exit 2; }
mkdir -p "$1"
target=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done
else
  find . \( -path ./build -o -path ./dist \) -prune -o ! -type d -printf '%P\0'
fi | tar --null -T - -cf - | tar -xf - -C "$target"
