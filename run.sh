#!/usr/bin/env bash
# Builds Kinfolio and runs it with the given arguments (for example: ./run.sh /I).
# Without /F and without KINFOLIO the book lives in ${XDG_DATA_HOME:-~/.local/share}/kinfolio.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/deps.sh" --build-only
build="$here/build"
# A build that has work to do takes seconds (a minute the first time): say so first.
said=0
if [ ! -f "$build/build.ninja" ]; then echo "building kinfolio…" >&2 && said=1; fi
# The build type of the package, which the tests build too: the smallest program starts fastest
# and takes the least memory.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DKINFOLIO_TESTS=OFF >/dev/null
# (A dry run of ninja cannot tell: it always re-checks the globbed source folders first.)
if [ $said = 0 ] && { [ ! -x "$build/bin/kinfolio" ] ||
  [ -n "$(find "$here/src" "$here/CMakeLists.txt" -newer "$build/bin/kinfolio" -print -quit)" ]; }; then
  echo "building kinfolio…" >&2
fi
cmake --build "$build" --target kinfolio >/dev/null
has_f=0
for a in "$@"; do case "$a" in /F*|/f*) has_f=1 ;; esac; done
if [ $has_f = 0 ] && [ -z "${KINFOLIO:-}" ]; then
  export KINFOLIO="${XDG_DATA_HOME:-$HOME/.local/share}/kinfolio"
  if [ ! -e "$KINFOLIO/KINFOLIO.DAT" ]; then
    echo "kinfolio: the book is $KINFOLIO/KINFOLIO.DAT (set KINFOLIO to keep it in another folder)" >&2
  fi
  mkdir -p "$KINFOLIO"
fi
exec "$build/bin/kinfolio" "$@"
