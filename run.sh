#!/usr/bin/env bash
# Builds Kinfolio and runs it with the given arguments (for example: ./run.sh /I).
# Without /F and without KINFOLIO the book lives in ${XDG_DATA_HOME:-~/.local/share}/kinfolio.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/deps.sh" --build-only
build="$here/build"
cmake -S "$here" -B "$build" -G Ninja -DKINFOLIO_TESTS=OFF >/dev/null
cmake --build "$build" --target kinfolio >/dev/null
has_f=0
for a in "$@"; do case "$a" in /F*|/f*) has_f=1 ;; esac; done
if [ $has_f = 0 ] && [ -z "${KINFOLIO:-}" ]; then
  export KINFOLIO="${XDG_DATA_HOME:-$HOME/.local/share}/kinfolio"
  mkdir -p "$KINFOLIO"
fi
exec "$build/kinfolio" "$@"
