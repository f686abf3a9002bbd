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
# Two seconds are too short for the doors down the corridor: the verdict names them as not
# judged, and nothing that did happen was wrong.
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status, expected 0"; failed=1; }
grep -q "door [a-z] (corridor, [a-z]*): the run ended at 2.0 s, before this door's turn" <<<"$output" ||
  { echo "FAIL: the verdict does not name the door whose turn had not come"; failed=1; }
grep -q "\[ravelhatch\] radius 12.5 interval" <<<"$output" ||
  { echo "FAIL: the plug-in did not run with ./my.ini"; failed=1; }
[ -s "$work/run.svg" ] || { echo "FAIL: no picture in the calling directory"; failed=1; }
exit "$failed"
