#!/usr/bin/env bash
# wine.sh MACHINE_WINE PROGRAM [ARGS...]: runs one Windows program of the build under Wine, for
# ctest: under the machine's own Wine (MACHINE_WINE), or, when RAVELHATCH_WINE_TREE names a
# Debian tree with a Wine of its own, under that Wine, in a chroot into the tree, from the same
# working directory. Which Wine runs is chosen when the tests run, not when they are built; the
# test command sets RAVELHATCH_WINE_TREE only inside the mount namespace that binds the build
# into the tree (scripts/lib/current-wine.sh).
machine_wine=$1
shift
if [ -n "${RAVELHATCH_WINE_TREE:-}" ]; then
  exec chroot "$RAVELHATCH_WINE_TREE" /usr/bin/env -C "$PWD" /usr/lib/wine/wine64 "$@"
fi
exec "$machine_wine" "$@"
