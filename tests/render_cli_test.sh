#!/usr/bin/env bash
# tamaro-render's command line: help, errors with status 2, a test card, a
# trace in format 1 and a paced run that writes frames.
set -u
render=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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

if [ $failed = 0 ]; then echo "render command line: all checks passed"; fi
exit $failed
