#!/usr/bin/env bash
# Runs a GNOME test, and once more where GNOME itself stopped answering
# (status 75): a headless GNOME Shell 43 now and then hangs, at its start or
# later on a busy machine (the child it forks for its input method
# deadlocks), which says nothing of the saver. Any other failure, or a
# second stall, is the test's result. Each run is given SECONDS at most
# (the test's own waits are bounded; this bound names a hang that is not).
#   bash tests/displays/gnome_once_more.sh SECONDS COMMAND...
limit=$1
shift
run() {
  timeout -k 10 "$limit" "$@"
  local status=$?
  [ "$status" = 124 ] && echo "FAIL: the test ran longer than $limit s"
  return "$status"
}
run "$@"
status=$?
[ "$status" = 75 ] || exit "$status"
echo "GNOME stopped answering: the test once more"
run "$@"
