#!/usr/bin/env bash
# Runs every test of the project from a fresh clone: installs the toolchain when missing, builds
# the Windows DLL twice (mingw-w64 GCC, and clang with lld) and its release zip, the native build
# (ASan + UBSan), the fuzz targets (clang's libFuzzer), the ThreadSanitizer build (clang) and the
# benchmarks (Google Benchmark), runs both Windows builds' tests under Wine, the GCC build's also
# under a current Wine (made once as a Debian 13 tree, where root may), the native tests,
# bounded fuzz runs, the tests under ThreadSanitizer and a short smoke run of each benchmark
# (which asserts nothing about time), and ends with one summary line.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source=lib/toolchain.sh
source scripts/lib/toolchain.sh
# shellcheck source=lib/current-wine.sh
source scripts/lib/current-wine.sh

ensure_packages
jobs=$(nproc)
results="$root/build/test-results"
rm -rf "$results"
mkdir -p "$results"

# How long each step took, in seconds, for the last lines (scripts/time-report.sh goes further).
times=()
step_started=$SECONDS
step_done() {
  times+=("$1 $((SECONDS - step_started))")
  step_started=$SECONDS
}

for preset in windows windows-clang native fuzz tsan bench; do
  echo "== build: $preset"
  cmake --preset "$preset" -DRAVELHATCH_WARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  step_done "build $preset"
done
echo "== release zip"
cmake --build --preset windows --target package
step_done "release zip"

# Both Windows builds run in this one prefix (the windows-clang preset names it too).
prefix="$root/build/windows/wineprefix"
trap 'stop_wine "$prefix"' EXIT
start_wine "$prefix"

status=0
for preset in windows windows-clang native fuzz tsan; do
  echo "== test: $preset"
  ctest --preset "$preset" -j "$jobs" --output-junit "$results/$preset.xml" || status=1
  step_done "test $preset"
done

# The Windows test programs and the simulator's program tests once more, under a current Wine
# (scripts/lib/current-wine.sh): it copies the own process's memory in-process, as Windows does,
# where the machine's Wine 8 asks its server, and it refuses a no-access page. Its Debian tree is
# made once, outside the clone; where it cannot be made the step says why and counts as skipped.
echo "== test: windows under the current Wine"
current_xml="$results/windows-current-wine.xml"
if why=$(make_current_wine_tree 2>&1); then
  step_done "make current Wine tree"
  wine_version=$(current_wine_version || true)
  echo "  ${wine_version:-a Wine that does not say its version} in $current_wine_tree"
  with_current_wine "$root" "$root/build/windows" \
    ctest --test-dir "$root/build/windows" -LE '^build$' -j "$jobs" --output-on-failure \
    --output-junit "$current_xml" || status=1
  step_done "test windows under ${wine_version%% (*}"
else
  echo "  skipped: $why"
  printf '<testsuite name="windows-current-wine">\n  <testcase name="windows under the current Wine" status="notrun"/>\n</testsuite>\n' \
    >"$current_xml"
  step_done "test windows under the current Wine (skipped)"
fi

# Each benchmark program once, briefly, on the small pools: it must run its benchmarks to the
# end without an error. Counted like a test, one entry per program.
echo "== smoke run: bench"
smoke_xml="$results/bench.xml"
echo '<testsuite name="bench">' >"$smoke_xml"
small_pools='^[A-Za-z]+$|/slots:1024/|^[A-Za-z0-9]+$'
for entry in "scan_doors_bench:$small_pools" "tick_bench:$small_pools" \
  "startup_bench:$small_pools" "find_functions_bench:." "ini_apply_bench:."; do
  program=${entry%%:*}
  if "build/bench/$program" --benchmark_filter="${entry#*:}" \
    --benchmark_min_time=0.001 >"$results/$program.txt" 2>&1 &&
    ! grep -q "ERROR OCCURRED" "$results/$program.txt"; then
    echo "  $program: ok"
    echo "  <testcase name=\"$program\" status=\"run\"/>" >>"$smoke_xml"
  else
    echo "  $program: failed"
    cat "$results/$program.txt"
    echo "  <testcase name=\"$program\" status=\"fail\"/>" >>"$smoke_xml"
    status=1
  fi
done
echo '</testsuite>' >>"$smoke_xml"
step_done "smoke run bench"

echo "== time in seconds on $jobs cores"
printf '  %s\n' "${times[@]}"

# One line over all suites: the ctest entries that ran, failed and were skipped.
count() { cat "$results"/*.xml 2>/dev/null | { grep -o "$1" || true; } | wc -l; }
passed=$(count 'status="run"')
failed=$(count 'status="fail"')
skipped=$(count 'status="notrun"')
echo "summary: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ "$status" -eq 0 ]
