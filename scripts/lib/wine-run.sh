#!/usr/bin/env bash
# wine-run.sh WINE... PROGRAM [ARGS...]: runs one Windows program of the build under Wine (the
# words WINE..., here wine.sh and the machine's Wine), for ctest.
#
# Now and then, with many programs starting at once on one wineserver, Wine loses a program
# before it runs: a non-zero status and not one byte of output, which no program of this
# project gives once it has started (a test program prints its banner first). Such a start is
# tried again, at most twice, and said so on stderr; any other result is passed on as it is.
set -u
output=$(mktemp)
trap 'rm -f "$output"' EXIT

for attempt in 1 2 3; do
  "$@" >"$output" 2>&1
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$output" ] || [ "$attempt" -eq 3 ]; then
    break
  fi
  echo "wine-run: Wine ended '$*' with status $status before it printed anything; starting it again" >&2
done
cat "$output"
exit "$status"
