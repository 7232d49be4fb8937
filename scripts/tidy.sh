#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over every source of src/, several files at a time,
# with the compile commands of a build folder. Prints each finding once, as
# "src/<file>:<line>:<column>: [<check>] <message>", then a count per check, and fails on any
# finding or on a file clang-tidy cannot read.
#
# Usage: scripts/tidy.sh [BUILD_FOLDER]   (default: build; configured with CMake, which writes
#        compile_commands.json there). CLANG_TIDY names another clang-tidy; JOBS the files run
#        at once (default: the processors).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
tidy=${CLANG_TIDY:-clang-tidy}
jobs=${JOBS:-$(nproc)}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: no $build/compile_commands.json; configure the build with CMake first" >&2
  exit 2
fi
command -v "$tidy" >/dev/null || { echo "tidy: $tidy is not installed (scripts/deps.sh)" >&2; exit 2; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$here"
start=$(date +%s%N)
# One log per source; a source clang-tidy cannot parse leaves its status behind. Warning flags
# that only gcc knows (-Wno-restrict) are passed over.
find src -name '*.cpp' -print0 | sort -z |
  xargs -0 -P "$jobs" -I{} sh -c '
    log="$3/$(echo "$1" | tr / _).log"
    "$2" -p "$4" --quiet --extra-arg=-Wno-unknown-warning-option "$1" >"$log" 2>&1 || echo "$1" >>"$3/failed"
  ' _ {} "$tidy" "$out" "$build"
files=$(find src -name '*.cpp' | wc -l)
milliseconds=$((($(date +%s%N) - start) / 1000000))

# A header's finding comes once from every source that includes it, by the path of the layer's
# include link (build/layers/<layer>/<layer>/...): named here by its place in src/.
findings=$(cat "$out"/*.log | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' |
  sed -E -e "s#^$build/layers/[^/]+/#src/#" -e "s#^$here/##" \
    -e 's#^([^ ]+): (warning|error): (.*) \[([^]]+)\]$#\1: [\4] \3#' | sort -u || true)

status=0
if [ -n "$findings" ]; then
  echo "$findings"
  echo
  echo "clang-tidy findings by check:"
  echo "$findings" | sed -E 's/^[^ ]+ \[([^]]+)\].*/\1/' | sort | uniq -c | sort -rn
  status=1
fi
if [ -f "$out/failed" ]; then
  # Without findings a failure is clang-tidy's own (a source it cannot compile): show its log.
  while read -r source; do
    echo "tidy: clang-tidy failed on $source:" >&2
    [ -n "$findings" ] || grep -v '^[0-9]* warnings\? generated' "$out/$(echo "$source" | tr / _).log" >&2 || true
  done <"$out/failed"
  status=1
fi
printf 'tidy: %d files in %d.%01d s with %d jobs: %s\n' "$files" $((milliseconds / 1000)) \
  $((milliseconds % 1000 / 100)) "$jobs" \
  "$([ "$status" -eq 0 ] && echo "no findings" || echo "FAILED")"
exit "$status"
