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
source "$here/x11_lib.sh"  # work dir, fail, wait_line, cleanup of started processes
unset DISPLAY QT_QPA_PLATFORM
# (Under AddressSanitizer, leak stacks reach past libwayland-client for the
# suppression of Qt's own Wayland connection: see wayland_sway_test.sh.)
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"

# The installed kwin_wayland carries a file capability that a sandbox may
# refuse to honour; a copy without it runs the same.
cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
compositor_dir="$work/compositor"
mkdir -m 700 "$compositor_dir"
XDG_RUNTIME_DIR="$compositor_dir" QT_QPA_PLATFORM=offscreen "$work/kwin_wayland" --virtual --width 1280 \
  --height 720 --scale 1.5 --output-count 2 --socket kwin-test --no-lockscreen >"$work/kwin.log" 2>&1 &
started_pids+=($!)
for i in $(seq 1 100); do [ -S "$compositor_dir/kwin-test" ] && break; sleep 0.05; done
[ -S "$compositor_dir/kwin-test" ] || { echo "FAIL: KWin did not start"; cat "$work/kwin.log"; exit 1; }
export WAYLAND_DISPLAY="$compositor_dir/kwin-test"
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
