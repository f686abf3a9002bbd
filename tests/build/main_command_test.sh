#!/usr/bin/env bash
# main_command_test.sh ROOT: runs the main command, ROOT/scripts/run.sh, from another directory
# with relative paths, and fails unless they are taken from that directory: the INI it names is
# the one read, and the picture lands there.
set -u
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'start_delay_s = 0\nradius = 12.5\n' >"$work/my.ini"
cd "$work" || exit 1
output=$("$root/scripts/run.sh" --ini ./my.ini --seconds 2 --svg ./run.svg 2>&1)
status=$?
echo "$output"
echo "-- exit status $status"
failed=0
# Two seconds are too short for the doors down the corridor: the verdict names them.
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status, expected 1"; failed=1; }
grep -q "\[ravelhatch\] radius 12.5 interval" <<<"$output" ||
  { echo "FAIL: the plug-in did not run with ./my.ini"; failed=1; }
[ -s "$work/run.svg" ] || { echo "FAIL: no picture in the calling directory"; failed=1; }
exit "$failed"
