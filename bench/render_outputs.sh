#!/usr/bin/env bash
# What each output of tamaro-render costs: frames a second for the same
# blocks drawn only, written as PNG frames, and encoded as each kind of
# video, one after the other in one run (wall clock, on an idle machine).
#   bash bench/render_outputs.sh build/release/tamaro-render [BLOCKS=9] [SIZE=1920x1080] [SEED=2]
set -eu
render=$1
blocks=${2:-9}
size=${3:-1920x1080}
seed=${4:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

run() {  # name, options...
  local name=$1
  shift
  local start end frames
  start=$(date +%s.%N)
  "$render" --seed "$seed" --size "$size" --blocks "$blocks" "$@" 2>"$work/err" >/dev/null
  end=$(date +%s.%N)
  frames=$(grep -o '[0-9]* frames (' "$work/err" | cut -d' ' -f1)
  awk -v n="$name" -v f="$frames" -v s="$start" -v e="$end" -v b="$(du -sb "$work/out" 2>/dev/null | cut -f1)" \
    'BEGIN { printf "%-14s %7d frames %8.1f s %8.1f frames/s %10.1f MB\n", n, f, e - s, f / (e - s), b / 1e6 }'
  rm -rf "$work/out"
}

echo "tamaro-render, $blocks block(s) of seed $seed at $size"
run "drawing only"
mkdir -p "$work/out" && run "PNG frames" --frames "$work/out"
mkdir -p "$work/out" && run "WebM (VP9)" --video "$work/out/v.webm"
mkdir -p "$work/out" && run "MP4 (H.264)" --video "$work/out/v.mp4"
mkdir -p "$work/out" && run "MKV (FFV1)" --video "$work/out/v.mkv"
mkdir -p "$work/out" && run "WebM lossless" --video "$work/out/v.webm" --lossless
