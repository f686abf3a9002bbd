#!/usr/bin/env bash
# wine-run.sh WINE... PROGRAM [ARGS...]: runs one Windows program of the build under Wine (the
# words WINE..., here wine.sh and the machine's Wine), for ctest.
#
# Now and then, with many programs starting at once on one wineserver, Wine loses a program
# before it runs: a non-zero status and not one byte of output, or no output and no end at all.
# No program of this project does either once it has started: a test program prints its banner
# first, and the quietest run, the simulator's --quiet run of 40 s on the real clock, prints
# within a minute. Such a start is tried again, at most twice, and said so on stderr; any other
# result is passed on as it is. Once the program has printed, it is not started again, and its
# output goes out as it comes: a run that ctest kills at its timeout (with SIGKILL, which no
# trap sees) still shows what the program printed until then.
set -u
output=$(mktemp)
program=
streamed=0
# Ended from outside (Ctrl+C, a TERM): the program goes too, and output not yet shown is shown.
trap '[ -n "$program" ] && kill "$program" 2>/dev/null; [ "$streamed" -eq 1 ] || cat "$output"; rm -f "$output"; exit 143' TERM INT
trap 'rm -f "$output"' EXIT

# A program that has printed nothing for this long after its start was lost by Wine.
silent_start_limit=60

for attempt in 1 2 3; do
  : >"$output"
  "$@" >"$output" 2>&1 &
  program=$!
  lost=0
  # Polled only until the program first prints (a fraction of a second), then waited for.
  started=$SECONDS
  while [ ! -s "$output" ] && kill -0 "$program" 2>/dev/null; do
    if [ $((SECONDS - started)) -ge "$silent_start_limit" ]; then
      kill "$program" 2>/dev/null
      lost=1
      break
    fi
    sleep 0.05
  done
  # It printed and runs on: its output, from the first byte, follows as it comes, and tail ends
  # after the program with what it printed last. Both are waited for in the background, so that
  # a signal's trap runs at once.
  follower=
  if [ "$lost" -eq 0 ] && kill -0 "$program" 2>/dev/null; then
    tail -c +1 -s 0.1 --pid="$program" -f "$output" &
    follower=$!
    streamed=1
  fi
  wait "$program"
  status=$?
  [ -z "$follower" ] || wait "$follower"
  program=
  # Lost: silent for the limit, or ended with a non-zero status before it printed anything.
  if [ "$lost" -eq 1 ]; then
    how="started '$*' but it printed nothing for ${silent_start_limit} s"
  elif [ "$status" -ne 0 ] && [ ! -s "$output" ]; then
    how="ended '$*' with status $status before it printed anything"
  else
    break
  fi
  if [ "$attempt" -eq 3 ]; then
    if [ "$lost" -eq 1 ]; then
      echo "wine-run: Wine started '$*' three times and it printed nothing for ${silent_start_limit} s each time" >&2
    fi
    break
  fi
  echo "wine-run: Wine $how; starting it again" >&2
done
[ "$streamed" -eq 1 ] || cat "$output"
exit "$status"
