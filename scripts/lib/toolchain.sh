# Shared by the project's commands: the packages they need, installed when missing, and the Wine
# session in which the Windows programs run. Source it; it defines functions only.

# Debian packages, each with the command or file that shows it is there; a file named "@name"
# is found by the function "name" instead, which prints its path.
ravelhatch_packages=(
  "cmake:/usr/bin/cmake"
  "ninja-build:/usr/bin/ninja"
  "g++:/usr/bin/g++"
  "clang:/usr/bin/clang++"
  "lld:/usr/bin/ld.lld"
  "libclang-rt-dev:@clang_fuzzer_runtime"
  "googletest:/usr/src/googletest/CMakeLists.txt"
  "libbenchmark-dev:/usr/include/benchmark/benchmark.h"
  "g++-mingw-w64-x86-64-posix:/usr/bin/x86_64-w64-mingw32-g++-posix"
  "mingw-w64-tools:/usr/bin/x86_64-w64-mingw32-widl"
  "binutils-mingw-w64-x86-64:/usr/bin/x86_64-w64-mingw32-objdump"
  "wine64:/usr/lib/wine/wine64"
  "clang-format:/usr/bin/clang-format"
  "clang-tidy:/usr/bin/clang-tidy"
  # The current Wine's Debian tree is made with it (scripts/lib/current-wine.sh).
  "debootstrap:/usr/sbin/debootstrap"
)

# The libFuzzer runtime of the installed clang, wherever its version puts it (clang prints the
# bare name back when it has no such file). Prints nothing without clang.
clang_fuzzer_runtime() {
  command -v clang++ >/dev/null 2>&1 || return 0
  local path
  path=$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null) || return 0
  if [ "${path#/}" != "$path" ]; then echo "$path"; fi
}

# package_present FILE: whether the command or file of one package entry is there.
package_present() {
  local file=$1
  if [ "${file#@}" != "$file" ]; then file=$("${file#@}"); fi
  [ -n "$file" ] && [ -e "$file" ]
}

# Installs what is missing (as root, with apt-get); without root it names what to install and
# fails.
ensure_packages() {
  local missing=() entry
  for entry in "${ravelhatch_packages[@]}"; do
    package_present "${entry#*:}" || missing+=("${entry%%:*}")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null 2>&1; then
    echo "error: missing packages: ${missing[*]}" >&2
    echo "install them first, for example: sudo apt-get install -y ${missing[*]}" >&2
    return 1
  fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Wine, for the Windows programs of one build tree: a prefix of the tree's own and a persistent
# wineserver for it (without it every program whose output is a pipe waits ~3 s at exit).
wine_bin=/usr/lib/wine/wine64
wineserver_bin=/usr/lib/wine/wineserver

wine_env() {
  export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY
}

# start_wine PREFIX: creates the prefix if needed, starts its server and warms it up. Sets
# wine_started to 1 when it started the server, to 0 when one was running already.
start_wine() {
  wine_env "$1"
  mkdir -p "$WINEPREFIX"
  # A server already running for this prefix (the test command's, or one left by an interrupted
  # run) is used as it is; `wineserver -p` then fails.
  wine_started=0
  if "$wineserver_bin" -p 2>/dev/null; then wine_started=1; fi
  "$wine_bin" wineboot >/dev/null 2>&1 || true
}

# stop_wine PREFIX: stops the server of that prefix only.
stop_wine() {
  ( wine_env "$1"; "$wineserver_bin" -k 2>/dev/null || true )
}
