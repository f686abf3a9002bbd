# A current Wine beside the machine's own: a minimal Debian 13 tree with its wine64, made once
# with debootstrap from the machine's own Debian package sources and kept outside the clone, so
# that later runs on this machine use it again. The Windows test programs run under it inside a
# mount namespace of their own, in a chroot into the tree. Source it; it defines functions only.

current_wine_suite=trixie
current_wine_tree=${RAVELHATCH_CURRENT_WINE_TREE:-/var/cache/ravelhatch/wine-$current_wine_suite}

# debian_mirror: the machine's own Debian package source (the first one that serves the Debian
# archive itself, not its security updates), from the one-line or the deb822 source files.
debian_mirror() {
  local files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  local file uri
  for file in "${files[@]}"; do
    [ -f "$file" ] || continue
    case $file in
      *.sources) uri=$(sed -n 's/^URIs:[[:space:]]*//p' "$file" | tr ' ' '\n') ;;
      *) uri=$(sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\).*/\2/p' "$file") ;;
    esac
    uri=$(printf '%s\n' "$uri" | grep -E '/debian/?$' | head -n 1)
    if [ -n "$uri" ]; then
      echo "${uri%/}"
      return 0
    fi
  done
  return 1
}

# current_wine_version: the version of the tree's Wine, as it prints it ("wine-10.0 ..."). Wine
# finds its own files through /proc, which the tree gets in a mount namespace for the call.
current_wine_version() {
  unshare --mount --propagation private bash -euc '
    mount -t proc proc "$1/proc"
    chroot "$1" /usr/lib/wine/wine64 --version' current-wine-version "$current_wine_tree" 2>/dev/null | tr -d '\r'
}

# make_current_wine_tree: makes the tree unless it is there. It is built in a folder beside its
# final place and renamed into it only when complete, so that an interrupted run never leaves a
# tree that looks finished; such a run's leftover folder is removed by the next. debootstrap and
# the package installation run inside a mount namespace of their own, so that their /proc and
# /dev mounts end with them. Prints why on stderr and fails where the tree cannot be made.
make_current_wine_tree() {
  [ -x "$current_wine_tree/usr/lib/wine/wine64" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "cannot make the Debian $current_wine_suite tree for the current Wine: it needs root" >&2
    return 1
  fi
  local tool
  for tool in debootstrap unshare chroot; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "cannot make the Debian $current_wine_suite tree for the current Wine: no $tool (install the Debian package '$tool')" >&2
      return 1
    fi
  done
  local mirror
  if ! mirror=$(debian_mirror); then
    echo "cannot make the Debian $current_wine_suite tree for the current Wine: no Debian package source in /etc/apt" >&2
    return 1
  fi
  local parent
  parent=$(dirname "$current_wine_tree")
  mkdir -p "$parent"
  # One maker at a time; a second run waits for the first and then finds the tree made.
  exec {lock}>"$current_wine_tree.lock"
  flock "$lock"
  if [ -x "$current_wine_tree/usr/lib/wine/wine64" ]; then
    exec {lock}>&-
    return 0
  fi
  rm -rf "$current_wine_tree".partial.*
  local work log
  work=$(mktemp -d "$current_wine_tree.partial.XXXXXX")
  log="$work.log"
  # The namespace's own mounts (debootstrap's /proc, those made here) vanish when it ends.
  if unshare --mount --propagation private bash -euc '
      tree=$1 suite=$2 mirror=$3
      debootstrap --variant=minbase "$suite" "$tree" "$mirror"
      mount -t proc proc "$tree/proc"
      mount --bind /dev "$tree/dev"
      chroot "$tree" /usr/bin/env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends wine64 wine
      chroot "$tree" apt-get clean
      chroot "$tree" /usr/lib/wine/wine64 --version' \
      make-tree "$work" "$current_wine_suite" "$mirror" >"$log" 2>&1 &&
    mv -T "$work" "$current_wine_tree"; then
    rm -f "$log"
    exec {lock}>&-
    return 0
  fi
  echo "cannot make the Debian $current_wine_suite tree for the current Wine from $mirror: $(tail -n 1 "$log")" >&2
  rm -rf "$work" "$log"
  exec {lock}>&-
  return 1
}

# with_current_wine ROOT BUILD COMMAND...: runs COMMAND with the Windows programs of the build
# tree BUILD (in the clone ROOT) under the tree's Wine: scripts/lib/wine.sh, the emulator of the
# Windows build, and the function current_wine in COMMAND's shell run them there. In a mount and
# PID namespace of its own: the tree gets /proc, /dev, /tmp and the clone bound in, at the same
# paths; the build's Wine prefix is, inside the namespace only, a prefix of the current Wine's
# own (a prefix that a newer Wine has updated is no longer one for the machine's Wine), so that
# the commands ctest runs, which name the build's prefix, reach it unchanged. Everything mounted,
# and every process started there (the current Wine's server too), ends with the namespace.
with_current_wine() {
  local root=$1 build=$2
  shift 2
  unshare --mount --propagation private --pid --fork --kill-child bash -euc '
    tree=$1 root=$2 build=$3
    shift 3
    prefix=$build/wineprefix
    mkdir -p "$prefix" "$build/wineprefix-current" "$tree$root"
    mount --bind "$build/wineprefix-current" "$prefix"
    mount -t proc proc "$tree/proc"
    mount --rbind /dev "$tree/dev"
    mount --rbind /tmp "$tree/tmp"
    mount --rbind "$root" "$tree$root"
    export RAVELHATCH_WINE_TREE=$tree WINEPREFIX=$prefix WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY
    current_wine() { chroot "$RAVELHATCH_WINE_TREE" /usr/bin/env -C "$PWD" /usr/lib/wine/wine64 "$@"; }
    export -f current_wine
    # A persistent server and a warm-up, as for the machine s Wine (scripts/lib/toolchain.sh).
    chroot "$tree" /usr/lib/wine/wineserver -p
    trap "chroot \"$tree\" /usr/lib/wine/wineserver -k 2>/dev/null || true" EXIT
    current_wine wineboot >/dev/null 2>&1 || true
    "$@"' \
    with-current-wine "$current_wine_tree" "$root" "$build" "$@"
}
