#!/usr/bin/env bash
# The main command: installs the toolchain when missing and builds the plug-in DLL,
# build/windows/ravelhatch.dll, then checks what it imports and exports.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source=lib/toolchain.sh
source scripts/lib/toolchain.sh

ensure_packages
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target ravelhatch
cmake -DDLL=build/windows/ravelhatch.dll -DOBJDUMP=x86_64-w64-mingw32-objdump \
      -P tests/build/check_dll.cmake
echo "built build/windows/ravelhatch.dll"
