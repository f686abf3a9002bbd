#!/usr/bin/env bash
# Where the test command's time went, after ./scripts/test.sh in a fresh clone: per preset, the
# build's span and the processor time of its compile and link steps (from ninja's log), then per
# preset the ctest entries' summed time and the slowest of them (from the junit files that the
# test command writes to build/test-results). A build tree built more than once counts every
# build. Usage: scripts/time-report.sh [how many of the slowest entries, 10 if not given]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
slowest=${1:-10}

echo "build: preset, span s, processor s, steps"
for log in "$root"/build/*/.ninja_log; do
  [ -f "$log" ] || continue
  preset=$(basename "$(dirname "$log")")
  awk -v preset="$preset" '!/^#/ {
      if (first == "" || $1 < first) first = $1
      if ($2 > last) last = $2
      cpu += $2 - $1; steps++ }
    END { printf "  %-14s %7.0f %7.0f %5d\n", preset, (last - first) / 1000, cpu / 1000, steps }' "$log"
done

for xml in "$root"/build/test-results/*.xml; do
  [ -f "$xml" ] || continue
  preset=$(basename "$xml" .xml)
  # ctest's junit: one <testcase name="..." ... time="seconds" status="..."> per entry.
  entries=$(grep -o '<testcase name="[^"]*"[^>]* time="[0-9.e+-]*"' "$xml" |
    sed -E 's/<testcase name="([^"]*)".* time="([^"]*)"/\2 \1/' || true)
  [ -n "$entries" ] || continue
  total=$(awk '{ s += $1 } END { printf "%.0f", s }' <<<"$entries")
  count=$(wc -l <<<"$entries")
  echo "test $preset: $count entries, $total s of entry time; the slowest:"
  sort -rn <<<"$entries" | awk -v n="$slowest" 'NR <= n { printf "  %7.1f  %s\n", $1, $2 }'
done
