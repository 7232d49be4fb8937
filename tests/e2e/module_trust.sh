#!/usr/bin/env bash
# The interactive mode loads its curses module only from where nobody but root and the program's
# owner can change it. A copy of the program in a world-writable folder, beside which another
# user planted a module, loads nothing: the planted module's constructor never runs (it would
# write a marker), and the message says why. The build tree's program and an installed one
# still load theirs.
set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
build=$(cd "${KINFOLIO_TOOLS:?}/.." && pwd)
make_work_dir
tmux_server modules
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to plant a module as another user"; exit 0; }
chmod 0755 "$WORK"
make_book "$WORK/book.dat" <<'LIST'
Smith|John|7|3|1986
LIST
chmod 0666 "$WORK/book.dat"
module_dir=$(cd "$(dirname "$BIN")/.." && ls -d lib/*/kinfolio 2>/dev/null || echo lib/kinfolio)

# The planted module: its constructor leaves a marker, whoever loads it.
marker=$WORK/marker
printf '#include <stdio.h>\n__attribute__((constructor)) static void planted(void) {\n  FILE* f = fopen("%s", "w"); if (f) fclose(f);\n}\n' \
  "$marker" >"$WORK/planted.c"
require "a module can be compiled" cc -shared -fPIC -o "$WORK/planted.so" "$WORK/planted.c"

# copy_program ROOT FOLDER_MODE: the program copied to ROOT/bin (a folder of FOLDER_MODE), with
# the planted module beside it where the real one would be.
copy_program() {
  mkdir -p "$1/bin" "$1/$module_dir"
  cp "$BIN" "$1/bin/kinfolio"
  cp "$WORK/planted.so" "$1/$module_dir/kinfolio-curses.so"
  chmod 0755 "$1/bin" "$1/$module_dir" "$1/$module_dir"/.. "$1/$module_dir"/../..
  chmod 0644 "$1/$module_dir/kinfolio-curses.so"
  chmod "$2" "$1"
}

# refused CASE ROOT: /I of ROOT/bin/kinfolio ends with status 1, a message naming what is wrong,
# the terminal as it was, and no marker.
refused() {
  local D=$WORK/$1
  rm -f "$marker"
  start_in_pane "$1" "$D" "$2/bin/kinfolio" /I "/F$WORK/book.dat"
  expect "$1: the run ends" wait_for_end "$D"
  expect "$1: with status 1 (got $(cat "$D/rc" 2>/dev/null))" exit_code_is "$D" 1
  expect "$1: the message says the module is not loaded and why (got '$(cat "$D/err")')" \
    grep -qF "the curses module $2/$module_dir/kinfolio-curses.so is not loaded: $3 may be changed by others than root and the program's owner" "$D/err"
  expect "$1: the planted module never ran" test ! -e "$marker"
  expect "$1: the terminal is as it was" terminal_settings_kept "$D"
}

# 1. A world-writable folder, the module planted by another user.
copy_program "$WORK/share" 0777
chown nobody:nogroup "$WORK/share/$module_dir/kinfolio-curses.so"
refused planted "$WORK/share" "$WORK/share/$module_dir/kinfolio-curses.so"
# 2. The module is root's, but a folder on the way is world-writable: anyone could swap it.
copy_program "$WORK/open" 0755
chmod 0777 "$WORK/open/$module_dir"
refused folder "$WORK/open" "$WORK/open/$module_dir"
# 3. A module file that anyone may write.
copy_program "$WORK/writable" 0755
chmod 0666 "$WORK/writable/$module_dir/kinfolio-curses.so"
refused file "$WORK/writable" "$WORK/writable/$module_dir/kinfolio-curses.so"
# 4. The same copy in a group-writable folder.
copy_program "$WORK/group" 0775
refused group "$WORK/group" "$WORK/group"

# loads CASE PROGRAM MODULE: /I shows the main screen with MODULE mapped, and Q ends it.
loads() {
  local D=$WORK/$1 pid
  start_in_pane "$1" "$D" "$2" /I "/F$WORK/book.dat"
  if wait_for_text -v "$1" 'birthday data base.'; then
    pid=$(cat "$D/pid")
    expect "$1: the module $3 is loaded" grep -qF "$3" "/proc/$pid/maps"
    send_keys "$1" q
    expect "$1: Q ends the run cleanly" eval 'wait_for_end "$D" && exit_code_is "$D" 0 && no_errors "$D"'
  else
    fail "$1: the main screen comes (stderr '$(cat "$D/err" 2>/dev/null)')"
  fi
}

loads build "$BIN" "$(cd "$(dirname "$BIN")/.." && pwd)/$module_dir/kinfolio-curses.so"
cmake --install "$build" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1 || cat "$WORK/install.log"
loads installed "$WORK/prefix/bin/kinfolio" "$WORK/prefix/$module_dir/kinfolio-curses.so"
expect "no planted module ran at all" test ! -e "$marker"
finish
