#!/usr/bin/env bash
# Printers that cannot be used, through the real program in tmux: KINFOLIO_PRINTER naming a
# command that does not exist, a folder, or a FIFO that nobody reads. Printing shows
# "[003] - Printer is not responding" within seconds (no wait for a reader), the listing ends,
# and the program goes on and ends normally with the book, the folder and the FIFO unchanged.
set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO KINFOLIO_PRINTER

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
make_work_dir
tmux_server rel-prn

keys() { send_keys "$S" "$@"; }
# Waits up to 10 s for the text on a row.
wait_for() { wait_for_text -v -s 10 "$S" "$@"; }
ended() { wait_for_end "$WORK/$S" 10 && exit_code_is "$WORK/$S" 0 && no_errors "$WORK/$S"; }

printf 'Lee|Ann|5|3|1996\nSmith|John|7|3|1986\n' | make_book "$WORK/book.dat"
mkdir "$WORK/printer-folder"
mkfifo "$WORK/printer-fifo"

for case in "missing:|/nonexistent/kinfolio-printer" "unknown:|kinfolio-no-such-spooler -o x" \
  "folder:$WORK/printer-folder" "fifo:$WORK/printer-fifo"; do
  S=${case%%:*}
  mkdir -p "$WORK/$S"
  cp "$WORK/book.dat" "$WORK/$S/book.dat"
  start_in_pane "$S" "$WORK/$S" env KINFOLIO_PRINTER="${case#*:}" "$BIN" /I "/F$WORK/$S/book.dat"
  wait_for "002 Records" 2 >/dev/null && keys L &&
    wait_for "LASTNAME - Sort output by lastname." 24 >/dev/null && keys L &&
    wait_for "SCREEN - Send output to screen." 24 >/dev/null && keys P &&
    wait_for "F2-Accept Setup" 23 >/dev/null && keys F2 &&
    wait_for "Turn printer on & allign page." 25 >/dev/null && keys Y
  start=$SECONDS
  expect "$S: 003 is shown" wait_for "Error: [003] - Printer is not responding, any key to continue." 25
  expect "$S: at once" test $((SECONDS - start)) -le 5
  keys x
  expect "$S: the listing ends" wait_for "Hit any key to continue" 25
  keys x
  expect "$S: back at the main menu" wait_for "LIST - List records to the screen or printer." 24
  keys q
  expect "$S: the program ends normally" ended
  expect "$S: the book is unchanged" cmp -s "$WORK/book.dat" "$WORK/$S/book.dat"
done
expect "the folder is still an empty folder" test -d "$WORK/printer-folder" -a -z "$(ls -A "$WORK/printer-folder")"
expect "the FIFO is still a FIFO" test -p "$WORK/printer-fifo"
finish
