#!/usr/bin/env bash
# Runs ravelhatch-sim in a way that ctest's own capture cannot, and checks how it ends:
#   sim_check.sh MODE STATUS [--expect RE]... [--expect-file FILE]... [--reject RE]...
#                [--started RE | --started-file FILE] -- COMMAND...
# MODE:
#   plain          the output goes to a file
#   slow-reader    the output goes to a pipe that nobody reads for 6 s, then is read
#   closed-output  the output goes to a pipe whose reader leaves after the first line
#   interrupt      SIGTERM once a line of the output matches --started (native only)
# STATUS is the exit status expected, or "any". Every --expect must match the output, and every
# line of each --expect-file, no --reject may match it, and the temporary folder the simulator
# names in its header must be gone. A --started-file gives the --started expression as its first
# line.
set -uo pipefail
mode=$1 expected_status=$2
shift 2
expects=() rejects=() started=
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case $1 in
    --expect) expects+=("$2"); shift 2 ;;
    --reject) rejects+=("$2"); shift 2 ;;
    --expect-file)
      [ -r "$2" ] || { echo "sim_check.sh: cannot read the expressions' file $2" >&2; exit 2; }
      while IFS= read -r re || [ -n "$re" ]; do
        re=${re%$'\r'}
        [ -n "$re" ] && expects+=("$re")
      done <"$2"
      shift 2 ;;
    --started) started=$2; shift 2 ;;
    --started-file)
      [ -r "$2" ] || { echo "sim_check.sh: cannot read the expressions' file $2" >&2; exit 2; }
      IFS= read -r started <"$2"
      started=${started%$'\r'}
      shift 2 ;;
    *) echo "sim_check.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$work/output"

case $mode in
  plain)
    "$@" >"$out" 2>&1
    status=$? ;;
  slow-reader)
    "$@" 2>&1 | { sleep 6; cat; } >"$out"
    status=${PIPESTATUS[0]} ;;
  closed-output)
    "$@" 2>&1 | tee "$out" | head -n 1 >/dev/null
    status=${PIPESTATUS[0]} ;;
  interrupt)
    "$@" >"$out" 2>&1 &
    pid=$!
    for _ in $(seq 600); do
      grep -Eq -- "$started" "$out" && break
      sleep 0.1
    done
    kill -TERM "$pid"
    wait "$pid"
    status=$? ;;
  *)
    echo "sim_check.sh: unknown mode $mode" >&2; exit 2 ;;
esac
cat "$out"
echo "-- exit status $status"

failed=0
if [ "$expected_status" != any ] && [ "$status" != "$expected_status" ]; then
  echo "FAIL: exit status $status, expected $expected_status"; failed=1
fi
for re in "${expects[@]}"; do
  grep -Eq -- "$re" "$out" || { echo "FAIL: the output does not match '$re'"; failed=1; }
done
for re in "${rejects[@]}"; do
  grep -Eq -- "$re" "$out" && { echo "FAIL: the output matches '$re'"; failed=1; }
done

# "copied to <temporary folder>/plugins/ravelhatch.dll": that folder must be gone. Under Wine a
# C: path lies in the prefix named in the command.
copy=$(sed -n 's/^  copied to //p' "$out" | tr -d '\r' | head -n 1)
if [ -z "$copy" ]; then
  echo "FAIL: the output does not name the plug-in's copy"; failed=1
else
  folder=$copy
  if [[ $copy == [Cc]:\\* ]]; then
    prefix=
    for word in "$@"; do [[ $word == WINEPREFIX=* ]] && prefix=${word#WINEPREFIX=}; done
    folder="$prefix/drive_c/${copy:3}"
    folder=${folder//\\//}
  fi
  folder=$(dirname "$(dirname "$folder")")
  if [ -e "$folder" ]; then
    echo "FAIL: the temporary folder $folder is still there"; failed=1
  fi
fi
exit "$failed"
