#!/usr/bin/env bash
# The inner loop: builds the native preset (ASan + UBSan) and runs its fast tests, leaving out
# what takes long: clang-tidy (the labels lint and lint-tests), the simulator's world runs of 16
# and 40 seconds in real time, the reload tests' thousands of plug-in lives, and the long
# sessions and crowds of thousands of doors. Arguments go to
# ctest (`-L doors`, `-R Binding`). Before a submission, and in CI, ./scripts/test.sh runs
# everything.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=lib/toolchain.sh
source "$root/scripts/lib/toolchain.sh"
ensure_packages

cd "$root"
jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
slow_entries='^(sim\.(default_world_opens_its_doors|crowded_world_opens_every_shut_door|a_slow_reader_holds_up_no_scan)|Reload\..*|LongSession\..*|InRange/DoorCrowds\..*)$'
ctest --preset native -j "$jobs" -LE '^lint' -E "$slow_entries" "$@"
