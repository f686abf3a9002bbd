#!/usr/bin/env bash
# Runs every test of the project from a fresh clone: installs the toolchain when missing, builds
# the Windows DLL (mingw-w64), the native build (ASan + UBSan), the fuzz targets (clang's
# libFuzzer) and the ThreadSanitizer build (clang), runs the Windows tests under Wine, the native
# tests, bounded fuzz runs and the tests under ThreadSanitizer, and ends with one summary line.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source=lib/toolchain.sh
source scripts/lib/toolchain.sh

ensure_packages
jobs=$(nproc)
results="$root/build/test-results"
rm -rf "$results"
mkdir -p "$results"

for preset in windows native fuzz tsan; do
  echo "== build: $preset"
  cmake --preset "$preset" -DRAVELHATCH_WARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

prefix="$root/build/windows/wineprefix"
trap 'stop_wine "$prefix"' EXIT
start_wine "$prefix"

status=0
for preset in windows native fuzz tsan; do
  echo "== test: $preset"
  ctest --preset "$preset" -j "$jobs" --output-junit "$results/$preset.xml" || status=1
done

# One line over all suites: the ctest entries that ran, failed and were skipped.
count() { cat "$results"/*.xml 2>/dev/null | { grep -o "$1" || true; } | wc -l; }
passed=$(count 'status="run"')
failed=$(count 'status="fail"')
skipped=$(count 'status="notrun"')
echo "summary: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ "$status" -eq 0 ]
