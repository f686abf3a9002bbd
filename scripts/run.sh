#!/usr/bin/env bash
# The main command: installs the toolchain when missing, builds the plug-in DLL and the
# simulator (build/windows/ravelhatch.dll and ravelhatch-sim.exe), checks what the DLL imports
# and exports, and runs the simulator under Wine on the default world. Arguments go to the
# simulator (./scripts/run.sh --help lists them), and paths among them are taken from the
# directory it is called from; its exit status is the command's.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=lib/toolchain.sh
source "$root/scripts/lib/toolchain.sh"

ensure_packages
(
  cd "$root"
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$(nproc)" --target ravelhatch ravelhatch-sim
  cmake -DDLL=build/windows/ravelhatch.dll -DOBJDUMP=x86_64-w64-mingw32-objdump \
        -P tests/build/check_dll.cmake
)
echo "built build/windows/ravelhatch.dll and build/windows/ravelhatch-sim.exe"
echo

prefix="$root/build/windows/wineprefix"
start_wine "$prefix"
# Only a server started here is stopped at the end: one that was running already belongs to
# someone else, such as the test command.
if [ "$wine_started" -eq 1 ]; then trap 'stop_wine "$prefix"' EXIT; fi
status=0
# Run from the caller's directory, which Wine takes over as the program's own, so that
# `--ini ./my.ini` means the file the caller sees.
"$wine_bin" "$root/build/windows/ravelhatch-sim.exe" "$@" || status=$?
exit "$status"
