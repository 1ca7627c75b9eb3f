#!/usr/bin/env bash
# Runs a GNOME test, and once more where GNOME itself stopped answering
# (status 75): a headless GNOME Shell 43 now and then hangs, at its start or
# later on a busy machine (the child it forks for its input method
# deadlocks), which says nothing of the saver. Any other failure, or a
# second stall, is the test's result.
#   bash tests/displays/gnome_once_more.sh TEST-SCRIPT ARGUMENTS...
"$@"
status=$?
[ "$status" = 75 ] || exit "$status"
echo "GNOME stopped answering: the test once more"
"$@"
