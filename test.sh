#!/usr/bin/env bash
# Builds Kinfolio and runs every test, unit and end-to-end.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/deps.sh"
build="$here/build-test"
cmake -S "$here" -B "$build" -G Ninja >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer. Every report, also
# one from a program run inside tmux whose exit code nobody sees, goes to a file in $reports, and
# any such file fails the run.
sanitize="$here/build-sanitize"
cmake -S "$here" -B "$sanitize" -G Ninja -DKINFOLIO_SANITIZE=ON >/dev/null
cmake --build "$sanitize"
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
status=0
ctest --test-dir "$sanitize" --output-on-failure -j "$(nproc)" || status=$?
if [ -n "$(ls -A "$reports")" ]; then
  echo "Sanitizer reports:" >&2
  for report in "$reports"/*; do cat "$report" >&2; done
  status=1
fi
[ "$status" -eq 0 ] || exit "$status"
unset ASAN_OPTIONS UBSAN_OPTIONS
