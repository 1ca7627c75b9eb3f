#!/usr/bin/env bash
# The saver under KDE Plasma's compositor: a headless KWin of the test's own
# (its virtual backend) with two outputs at scale 1.5. KWin offers the layer
# shell with fractional scales and viewports: each output's picture is its
# logical size times 1.5 in pixels (1280x720 logical: 1920x1080), at once,
# with no detour through the integer scale, and both draw.
# Usage: wayland_kwin_test.sh TAMARO
set -u
tamaro=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/setups.sh"
unset DISPLAY QT_QPA_PLATFORM
# (Under AddressSanitizer, leak stacks reach past libwayland-client for the
# suppression of Qt's own Wayland connection: see wayland_sway_test.sh.)
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"

start_kwin 1280 720 1.5 2
export XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"

log="$work/events.log"
TAMARO_EVENT_LOG="$log" TAMARO_SEED=5 "$tamaro" /s >"$work/saver.out" 2>&1 &
saver=$!
started_pids+=($saver)
wait_line "$log" "^presenter layer shell" 10 || fail "no layer-shell presenter under KWin"
wait_line "$log" "^monitors 2" 5 || fail "not two monitors under KWin"
wait_line "$log" "^block .* on 1" 10 || fail "the second output does not draw"
wait_line "$log" "^block [0-9]$" 10 || fail "the first output does not draw"
pictures=$(grep '^picture' "$log" | sort | uniq -c | tr -s ' ')
[ "$pictures" = " 2 picture 1920x1080 at scale 1.5" ] || fail "the outputs' pictures are: $pictures"
sleep 1
kill -0 "$saver" 2>/dev/null || fail "the saver ended under KWin: $(cat "$work/saver.out")"

finish wayland_kwin "$log" "$work/saver.out"
