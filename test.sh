#!/usr/bin/env bash
# Builds Kinfolio and runs every test, unit and end-to-end.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/deps.sh"
build="$here/build-test"
cmake -S "$here" -B "$build" -G Ninja >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
