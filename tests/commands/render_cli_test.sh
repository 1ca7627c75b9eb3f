#!/usr/bin/env bash
# tamaro-render's command line: help, errors with status 2, a test card, a
# trace in format 1 and a paced run that writes frames.
set -u
render=$1
work=$(mktemp -d)
full=
trap '[ -n "$full" ] && umount "$full" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
failed=0
check() {  # name, expected status, command...
  local name=$1 want=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL $name: status $got, wanted $want"; cat "$work/err"; failed=1
  fi
}
check help 0 "$render" --help
grep -q -- "--first" "$work/out" || { echo "FAIL help lists --first"; failed=1; }
check unknown-option 2 "$render" --bogus
check bad-size 2 "$render" --size 12
check zero-size 2 "$render" --size 0x10
check huge-size 2 "$render" --size 40000x40000
check first-out-of-range 2 "$render" --first 10
check blocks-zero 2 "$render" --blocks 0
[ "$(wc -l <"$work/err")" -le 2 ] || { echo "FAIL errors take one line"; failed=1; }
# The icon: one PNG per size for the desktop's icon theme.
check icon-png 0 "$render" --icon "$work/i48.png" --icon-size 48
[ "$(identify -format '%wx%h' "$work/i48.png" 2>/dev/null)" = 48x48 ] || { echo "FAIL icon PNG is not 48x48"; failed=1; }
check icon-odd-size 2 "$render" --icon "$work/i20.png" --icon-size 20
check icon-size-alone 2 "$render" --icon-size 16
# Seeds: plain decimal or 0x hex within 64 bits, nothing else.
check seed-negative 2 "$render" --seed -1 --size 8x8
check seed-2^64 2 "$render" --seed 18446744073709551616 --size 8x8
check seed-23-digits 2 "$render" --seed 12345678901234567890123 --size 8x8
check seed-text 2 "$render" --seed 12abc --size 8x8
check seed-max 0 "$render" --seed 18446744073709551615 --size 8x8 --first 1
check seed-hex 0 "$render" --seed 0xFFFFFFFFFFFFFFFF --size 8x8 --first 1
for option in --png --icon --trace --frames; do
  check "empty $option" 2 "$render" --size 8x8 --first 1 "$option" ""
done

# Outputs that cannot be written: one line that names the file and the
# cause, status 1, and nothing left under the final name.
mkdir "$work/dir"
bad_output() {  # name path option...
  local name=$1 path=$2
  shift 2
  check "$name" 1 "$render" "$@"
  grep "cannot write" "$work/err" | grep -qF -- "$path" || { echo "FAIL $name: the error does not name $path"; failed=1; }
  [ "$(grep -c "cannot write" "$work/err")" = 1 ] || { echo "FAIL $name: not one line"; cat "$work/err"; failed=1; }
}
bad_output png-full /dev/full --size 64x36 --card --png /dev/full
bad_output icon-full /dev/full --icon /dev/full
bad_output trace-full /dev/full --size 64x36 --first 1 --trace /dev/full
bad_output png-directory "$work/dir" --size 64x36 --card --png "$work/dir"
bad_output png-missing-directory "$work/none/p.png" --size 64x36 --card --png "$work/none/p.png"
[ -z "$(ls -A "$work/dir")" ] || { echo "FAIL a failed write left files behind"; failed=1; }
# A frames folder that cannot be made: one line naming it and the system's
# cause (a file in its place; a folder under a file).
touch "$work/in-the-way"
for path in "$work/in-the-way" "$work/in-the-way/frames"; do
  check "frames-folder $path" 1 "$render" --size 64x36 --first 1 --frames "$path"
  [ "$(grep -c "cannot create" "$work/err")" = 1 ] && grep -qF "cannot create the folder $path: " "$work/err" &&
    ! grep -q ': $' "$work/err" || { echo "FAIL frames folder $path: $(cat "$work/err")"; failed=1; }
done
# A nearly full file system, where the test may mount one: the icon fits,
# the picture does not and leaves nothing.
mkdir "$work/full"
if mount -t tmpfs -o size=12k tmpfs "$work/full" 2>/dev/null; then
  full=$work/full
  check icon-fits 0 "$render" --icon "$full/t.ico"
  bad_output png-no-space "$full/p.png" --size 640x360 --first 9 --seed 1 --png "$full/p.png"
  [ ! -e "$full/p.png" ] || { echo "FAIL a partial picture was left"; failed=1; }
  [ "$(ls -A "$full")" = t.ico ] || { echo "FAIL temporary files left: $(ls -A "$full")"; failed=1; }
fi

check card 0 "$render" --card --png "$work/card.png" --size 640x360
head -c 8 "$work/card.png" | od -An -c | grep -q 'P   N   G' || { echo "FAIL card is not a PNG"; failed=1; }

check trace 0 "$render" --first 9 --seed 5 --size 160x90 --trace "$work/t" --png "$work/p.png"
[ "$(sed -n 1p "$work/t")" = "tamaro-trace 1" ] || { echo "FAIL trace header"; failed=1; }
[ "$(sed -n 2p "$work/t")" = "window 120 67.5 2400 1350" ] || { echo "FAIL window line: $(sed -n 2p "$work/t")"; failed=1; }
grep -q '^print 男達の挽歌 and Windows$' "$work/t" || { echo "FAIL title in trace"; failed=1; }
grep -Eq '^(circle [-0-9.e]+ [-0-9.e]+ [0-9.e]+|box( [-0-9.e]+){4}) [0-9a-f]{6}$' "$work/t" || { echo "FAIL shape lines"; failed=1; }
check same-seed 0 "$render" --first 9 --seed 5 --size 160x90 --trace "$work/t2"
cmp -s "$work/t" "$work/t2" || { echo "FAIL same seed, different trace"; failed=1; }

check frames 0 "$render" --first 3 --seed 1 --size 64x36 --frames "$work/frames" --every 10
n=$(ls "$work/frames" | wc -l)
[ "$n" -ge 3 ] || { echo "FAIL frames: $n files"; failed=1; }
if [ -n "$full" ]; then
  check frames-no-space 1 "$render" --first 9 --seed 1 --size 640x360 --frames "$full/frames" --every 30
  grep -q "stopped after [0-9]* frame(s) written" "$work/err" || { echo "FAIL frames: no count of what was written"; failed=1; }
fi

# Restarts, as the hint's closing makes them: at the first frame, in the
# one-second wait, in a block and in its fade-out (block 1 of seed 3 ends at
# frame 536 and its fade-out takes its last 2.9 s), all with frames, trace
# and picture; each says "restart" in the trace where the run was dropped.
for bad in 0 -3 x 1e3; do check "restart-at $bad" 2 "$render" --size 8x8 --first 1 --restart-at "$bad"; done
check restarts 0 "$render" --first 1 --seed 3 --size 96x54 --blocks 2 --restart-at 1,30,500 \
  --frames "$work/rframes" --every 100 --trace "$work/rt" --png "$work/rp.png"
[ "$(grep -c '^restart$' "$work/rt")" = 3 ] || { echo "FAIL restart lines: $(grep -c '^restart$' "$work/rt")"; failed=1; }
# The first and last restarts drop a run that is drawing: after the frame
# in the wait nothing was drawn, after the one in the fade-out rings were.
awk '/^restart$/ { n++; if (n == 3 && last !~ /^(circle|doevents)/) bad = 1 } { last = $0 } END { exit bad }' "$work/rt" ||
  { echo "FAIL the third restart did not drop the fade-out"; failed=1; }
# Runs dropped in their wait never seeded; the two after them did.
[ "$(grep -c '^randomize$' "$work/rt")" = 2 ] || { echo "FAIL randomize lines: $(grep -c '^randomize$' "$work/rt")"; failed=1; }
[ "$(grep -c '^print じゅず$' "$work/rt")" -ge 2 ] || { echo "FAIL the test request's pattern did not start again"; failed=1; }
[ -s "$work/rp.png" ] && [ "$(ls "$work/rframes" | wc -l)" -ge 5 ] || { echo "FAIL restarts: no picture or frames"; failed=1; }

# Progress: on a terminal one line, rewritten and cleared at the end;
# elsewhere nothing.
check no-progress 0 "$render" --first 1 --seed 3 --size 640x360 --frames "$work/pframes" --every 3
grep -q "taken, about" "$work/err" && { echo "FAIL progress shown where standard error is no terminal"; failed=1; }
if command -v script >/dev/null; then
  rm -rf "$work/pframes"
  script -qec "\"$render\" --first 1 --seed 3 --size 640x360 --frames \"$work/pframes\" --every 3" /dev/null >"$work/tty" 2>&1
  grep -q "block 1 of 1 (pattern 1), frame [0-9]*, 0:0[0-9] taken, about 0:[0-9]* left" "$work/tty" ||
    { echo "FAIL no progress on a terminal"; cat "$work/tty"; failed=1; }
  tr '\r' '\n' <"$work/tty" | grep -q "^.\[Ktamaro-render: 1 block(s)" ||
    { echo "FAIL the progress line was not cleared before the summary"; failed=1; }
fi

# Video: lossless files hold the frames byte for byte, lossy ones close to
# them; the frame rate halves on asking; failures leave nothing.
psnr() {  # video frame-number png [gray] -> PSNR in dB of that frame against the PNG
  local video=$1 n=$2 png=$3 filter=${4:-}
  ffmpeg -v error -y -i "$video" -vf "select=eq(n\,$((n - 1)))" -vframes 1 -f rawvideo -pix_fmt rgb24 "$work/v.rgb" &&
    convert "$png" -depth 8 "rgb:$work/p.rgb" &&
    ffmpeg -hide_banner -f rawvideo -pix_fmt rgb24 -s 320x180 -i "$work/v.rgb" -f rawvideo -pix_fmt rgb24 -s 320x180 -i "$work/p.rgb" \
      -lavfi "${filter}psnr" -f null - 2>&1 | grep -o 'average:[0-9.inf]*' | cut -d: -f2
}
check video-frames 0 "$render" --first 1 --seed 3 --size 320x180 --blocks 1 --frames "$work/vframes" --restart-at 200
frames=$(ls "$work/vframes" | wc -l)
for kind in mkv webm; do
  check "video-$kind-lossless" 0 "$render" --first 1 --seed 3 --size 320x180 --blocks 1 --restart-at 200 --video "$work/l.$kind" --lossless
  got=$(ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$work/l.$kind")
  [ "$got" = "$frames" ] || { echo "FAIL $kind: $got frames, wanted $frames"; failed=1; }
  for n in 150 201 400; do
    ffmpeg -v error -y -i "$work/l.$kind" -vf "select=eq(n\,$((n - 1)))" -vframes 1 -f rawvideo -pix_fmt rgb24 "$work/v.rgb"
    convert "$work/vframes/$(printf 'frame-%06d.png' "$n")" -depth 8 "rgb:$work/p.rgb"
    cmp -s "$work/v.rgb" "$work/p.rgb" || { echo "FAIL lossless $kind frame $n differs from its PNG"; failed=1; }
  done
done
check video-webm 0 "$render" --first 1 --seed 3 --size 320x180 --blocks 1 --restart-at 200 --video "$work/v.webm"
check video-mp4 0 "$render" --first 1 --seed 3 --size 320x180 --blocks 1 --restart-at 200 --video "$work/v.mp4"
for n in 150 400; do
  png=$work/vframes/$(printf 'frame-%06d.png' "$n")
  db=$(psnr "$work/v.webm" "$n" "$png")
  awk -v d="$db" 'BEGIN { exit !(d == "inf" || d >= 40) }' || { echo "FAIL webm frame $n: $db dB"; failed=1; }
  # H.264 in MP4 keeps colour at half resolution (4:2:0, for every player):
  # its brightness is what must stay close.
  db=$(psnr "$work/v.mp4" "$n" "$png" "[0]format=gray[a];[1]format=gray[b];[a][b]")
  awk -v d="$db" 'BEGIN { exit !(d == "inf" || d >= 40) }' || { echo "FAIL mp4 frame $n: $db dB in brightness"; failed=1; }
done
check video-30 0 "$render" --first 1 --seed 3 --size 320x180 --blocks 1 --restart-at 200 --video "$work/h.mkv" --fps 30
got=$(ffprobe -v error -count_frames -show_entries stream=nb_read_frames,r_frame_rate -of csv=p=0 "$work/h.mkv")
[ "$got" = "30/1,$((frames / 2))" ] || { echo "FAIL 30 a second: $got, wanted 30/1,$((frames / 2))"; failed=1; }
check video-extension 2 "$render" --size 8x8 --first 1 --video "$work/v.avi"
check video-lossless-mp4 2 "$render" --size 8x8 --first 1 --video "$work/v.mp4" --lossless
check video-odd-mp4 2 "$render" --size 9x8 --first 1 --video "$work/v.mp4"
check fps-alone 2 "$render" --size 8x8 --first 1 --fps 30
ln -s /dev/full "$work/full.webm"
bad_output video-full "$work/full.webm" --size 64x36 --first 1 --video "$work/full.webm"
bad_output video-missing-directory "$work/none/v.webm" --size 64x36 --first 1 --video "$work/none/v.webm"
if [ -n "$full" ]; then
  bad_output video-no-space "$full/v.mkv" --size 320x180 --first 1 --seed 3 --video "$full/v.mkv"
  [ -z "$(ls -A "$full" | grep -v -x -e t.ico -e frames)" ] || { echo "FAIL a failed video left files: $(ls -A "$full")"; failed=1; }
fi

if [ $failed = 0 ]; then echo "render command line: all checks passed"; fi
exit $failed
