#!/usr/bin/env bash
# The terminal is always given back: kinfolio /I runs in tmux (80x25) under sh -c and is ended
# every way it can end: QUIT, Ctrl-C, SIGTERM, SIGHUP, SIGINT and SIGQUIT sent to it, SIGSEGV
# sent to it, a damaged or unusable data file (905, 904), and a save that fails in the exit
# handler on a full disk (901). After each, `stty -a` reads as before (icanon echo isig icrnl
# on), the shell's screen is back (no alternate screen, cursor shown), and the change made in
# the run is saved, except after the crash signal and the fatal errors, where the file is as
# it was.
set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO KINFOLIO_PRINTER

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
DUMP=${KINFOLIO_TOOLS:?}/kinfolio_dumpbook
make_work_dir
tmux_server rel-end
restored=0
mounted=
on_exit '[ -n "$mounted" ] && umount "$mounted" 2>/dev/null'

# start NAME BOOK: kinfolio /I on BOOK in a new session NAME; its files go to $D.
start() {
  S=$1
  D=$WORK/$S
  start_in_pane "$S" "$D" "$BIN" /I "/F$2"
}
keys() { send_keys "$S" "$@"; }

# Waits up to 10 s for the text on a row.
wait_for() { wait_for_text -v -s 10 "$S" "$@"; }

# Adds one person through the ADD form; the book held `had` people.
add_person() {
  local had=$1
  wait_for "00$had Record" 2 && keys a && wait_for "F2-Add Record" 23 &&
    keys Reliable Tab Rita Tab Tab Tab 4242 Tab Tab Tab 7 Tab 14 Tab 1990 F2 &&
    wait_for "00$((had + 1)) Record" 2
}

# Waits up to 10 s for the program to end; then checks what it gave back: exit status `1`,
# the same terminal settings with the four modes on, no alternate screen, a visible cursor,
# and nothing on standard error (where a sanitizer report would be).
given_back() {
  local status=$1
  wait_for_end "$D" 10 || { echo "the program of $S did not end"; return 1; }
  [ "$(cat "$D/rc")" = "$status" ] || { echo "exit status $(cat "$D/rc"), not $status"; return 1; }
  diff "$D/before" "$D/after" || return 1
  for mode in icanon echo isig icrnl; do
    grep -qw -- "-$mode" "$D/after" && { echo "$mode is off"; return 1; }
  done
  normal_screen "$S" || { echo "still on the alternate screen"; return 1; }
  [ "$(pane_format "$S" '#{cursor_flag}')" = 1 ] || { echo "the cursor is hidden"; return 1; }
  [ ! -s "$D/err" ] || { echo "standard error:"; head -c 2000 "$D/err"; return 1; }
  restored=$((restored + 1))
}
saved() { "$DUMP" "$1" | grep -qxF "item 2 Reliable|Rita|||4242|||14/7/1990|"; }
no_new_file() { ! compgen -G "$(dirname "$1")/.$(basename "$1").new-*" >/dev/null; }

printf 'Lee|Ann|5|3|1996\n' | make_book "$WORK/one.dat"

# Endings that save the change: the menu's QUIT, Ctrl-C, and the four end signals.
for ending in quit ctrl-c TERM HUP INT QUIT; do
  cp "$WORK/one.dat" "$WORK/$ending.dat"
  start "$ending" "$WORK/$ending.dat"
  expect "$ending: a person is added" add_person 1
  case $ending in
    quit) keys Escape && wait_for "ADD - Add a new record" 24 >/dev/null && keys q ;;
    ctrl-c) keys C-c ;;
    *) kill -s "$ending" "$(cat "$D/pid")" ;;
  esac
  expect "$ending: the terminal is given back" given_back 0
  expect "$ending: the change is saved" saved "$WORK/$ending.dat"
done

# A crash signal: the terminal is given back, the book is not written.
cp "$WORK/one.dat" "$WORK/segv.dat"
start segv "$WORK/segv.dat"
expect "SEGV: a person is added" add_person 1
kill -s SEGV "$(cat "$D/pid")"
expect "SEGV: the terminal is given back" given_back $((128 + 11))
expect "SEGV: the book is as it was" cmp -s "$WORK/one.dat" "$WORK/segv.dat"
expect "SEGV: no new file is left" no_new_file "$WORK/segv.dat"

# Fatal errors at the start: a damaged book (905) and a FIFO as the data file (904).
cp "$WORK/one.dat" "$WORK/damaged.dat"
printf '\x09' | dd of="$WORK/damaged.dat" bs=1 seek=$((180 + 176)) conv=notrunc status=none
cp "$WORK/damaged.dat" "$WORK/damaged.orig"
mkfifo "$WORK/fifo.dat"
for fatal in "damaged:905" "fifo:904"; do
  name=${fatal%%:*}
  start "$name" "$WORK/$name.dat"
  expect "$name: the error box shows ${fatal#*:}" wait_for "Error: Kinfolio: [${fatal#*:}]" 25
  keys x
  expect "$name: the terminal is given back" given_back 1
done
expect "damaged: the file is as it was" cmp -s "$WORK/damaged.orig" "$WORK/damaged.dat"
expect "fifo: the FIFO is still there" test -p "$WORK/fifo.dat"

# A save that fails in the exit handler: the book lives on a small tmpfs that fills up while
# the program runs.
if [ "$(id -u)" -ne 0 ] || ! mkdir "$WORK/disk" ||
  ! mount -t tmpfs -o size=64k tmpfs "$WORK/disk" 2>/dev/null; then
  echo "SKIP: no small tmpfs could be mounted (needs root); the failing save is not tried"
else
  mounted=$WORK/disk
  cp "$WORK/one.dat" "$WORK/disk/book.dat"
  start full "$WORK/disk/book.dat"
  expect "full disk: a person is added" add_person 1
  dd if=/dev/zero of="$WORK/disk/filler" bs=4k status=none 2>/dev/null
  keys Escape
  wait_for "ADD - Add a new record" 24 >/dev/null
  keys q
  expect "full disk: the save shows 901" wait_for "Error: Kinfolio: [901] - DOS could'nt write record." 25
  keys x
  expect "full disk: the terminal is given back" given_back 1
  expect "full disk: the old book is kept" cmp -s "$WORK/one.dat" "$WORK/disk/book.dat"
  expect "full disk: no new file is left" no_new_file "$WORK/disk/book.dat"
fi

echo "endings with the terminal given back: $restored"
finish
