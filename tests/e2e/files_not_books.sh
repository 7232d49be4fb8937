#!/usr/bin/env bash
# Files that are not books and folders that cannot be saved in, through the real program in
# tmux. Files given with /F and left with Q and no change keep their bytes (zeros, a text file,
# an empty book, a book with trailing bytes); a sparse 2 GB file, larger than any book, is refused
# with 905 and keeps them too. As a user who is not root:
# a book in a 0555 folder is refused with 904 at once; in a sticky 1777 folder where another
# user planted ".<book>.new-<pid>" the book still saves. With standard error closed the book is
# not descriptor 2. A printer setting naming the book is message 003 and the book is unchanged.
set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO KINFOLIO_PRINTER

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
DUMP=${KINFOLIO_TOOLS:?}/kinfolio_dumpbook
make_work_dir
tmux_server files

keys() { send_keys "$S" "$@"; }
wait_for() { wait_for_text -v "$S" "$@"; }
ended() { wait_for_end "$D" && exit_code_is "$D" "${1:-0}" && terminal_settings_kept "$D"; }
# start NAME PROGRAM ARGS...: session NAME runs the program; its files go to $D.
start() {
  S=$1
  D=$WORK/$S
  shift
  start_in_pane "$S" "$D" "$@"
}
# The facts of a file that a write or an erasure would change.
facts() { stat -c '%i %s %b %Y.%y' "$1"; }

# 1. Opened with /I and left with Q, no change: the bytes are the same.
mkdir "$WORK/given"
head -c 4096 /dev/zero >"$WORK/given/zeros"
truncate -s 2G "$WORK/given/sparse"
{ head -c 149 /dev/zero | tr '\0' t; echo; } >"$WORK/given/text"
make_book "$WORK/given/empty" </dev/null
printf 'Lee|Ann|5|3|1996\n' | make_book "$WORK/given/trailing"
printf 'some trailing bytes' >>"$WORK/given/trailing"
for name in zeros sparse text empty trailing; do
  file=$WORK/given/$name
  before=$(facts "$file")
  [ "$name" = sparse ] || cp "$file" "$WORK/given/$name.copy"
  start "$name" "$BIN" /I "/F$file"
  if [ "$name" = text ] || [ "$name" = sparse ]; then
    expect "$name: refused as damaged" wait_for "Error: Kinfolio: [905] - Data file is damaged." 25
  else
    expect "$name: opened as a book" wait_for "Record" 2
  fi
  keys q
  status=0
  [ "$name" != text ] && [ "$name" != sparse ] || status=1
  expect "$name: the run ends (status $status)" ended "$status"
  expect "$name: neither written nor erased" test "$(facts "$file" 2>&1)" = "$before"
  [ "$name" = sparse ] || expect "$name: the same bytes" cmp -s "$file" "$WORK/given/$name.copy"
done
start created "$BIN" /I "/F$WORK/given/new"
expect "a missing file: created, empty" wait_for "000 Records" 2
keys q
expect "a missing file left empty: the run ends" ended
expect "and is removed again" test ! -e "$WORK/given/new"

# 2. As users who are not root.
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
  echo "SKIP: not root (or no setpriv): the checks as other users are not made"
else
  owner=61717 other=61718
  # as UID: the words that run a command as that user and group, without other groups.
  as() { echo "setpriv --reuid=$1 --regid=$1 --clear-groups"; }
  chmod 0755 "$WORK"
  mkdir "$WORK/closed" "$WORK/shared"
  printf 'Lee|Ann|5|3|1996\n' | make_book "$WORK/closed/book.dat"
  cp "$WORK/closed/book.dat" "$WORK/shared/book.dat"
  chown -R "$owner:$owner" "$WORK/closed" "$WORK/shared/book.dat"
  chmod 0555 "$WORK/closed"
  chmod 1777 "$WORK/shared"
  cp "$WORK/closed/book.dat" "$WORK/closed.copy"

  start readonly-folder $(as "$owner") "$BIN" /I "/F$WORK/closed/book.dat"
  start_ms=$(($(date +%s%N) / 1000000))
  expect "a 0555 folder: 904 at once" \
    wait_for "Error: Kinfolio: [904] - DOS could'nt access data file. [" 25
  echo "904 shown $(($(date +%s%N) / 1000000 - start_ms)) ms after the start"
  keys q
  expect "a 0555 folder: the run ends with status 1" ended 1
  expect "a 0555 folder: the book is unchanged" cmp -s "$WORK/closed/book.dat" "$WORK/closed.copy"
  expect "a 0555 folder: nothing was left in it" test "$(ls -A "$WORK/closed")" = book.dat

  start sticky-folder $(as "$owner") "$BIN" /I "/F$WORK/shared/book.dat"
  wait_for "001 Record " 2 >/dev/null
  planted=$WORK/shared/.book.dat.new-$(cat "$D/pid")
  $(as "$other") sh -c "echo planted >'$planted'"
  expect "another user planted the old name of the new file" \
    test "$(stat -c %u "$planted" 2>&1)" = "$other"
  keys a
  wait_for "F2-Add Record" 23 >/dev/null
  keys Moss Tab Mo Tab Tab Tab 1 Tab Tab Tab 0 Tab 0 Tab 0 F2
  expect "a person is added" wait_for "002 Records" 2
  keys Escape
  wait_for "ADD - Add a new record" 24 >/dev/null
  keys q
  expect "a 1777 folder: the run ends normally" ended
  expect "a 1777 folder: the book is saved" \
    eval '"$DUMP" "$WORK/shared/book.dat" | grep -q "^item 2 Moss|Mo|"'
  expect "it still belongs to its owner" test "$(stat -c %u "$WORK/shared/book.dat")" = "$owner"
  expect "the planted file is untouched" test "$(cat "$planted")" = planted
  expect "no other file is left" test "$(ls -A "$WORK/shared" | wc -l)" = 2
fi

# 3. Standard error closed: the book does not become descriptor 2.
printf 'Lee|Ann|5|3|1996\n' | make_book "$WORK/fd.dat"
start closed-error sh -c 'exec "$0" /I "/F$1" 2>&-' "$BIN" "$WORK/fd.dat"
wait_for "001 Record " 2 >/dev/null
pid=$(cat "$D/pid")
expect "standard error closed: descriptor 2 is /dev/null" test "$(readlink "/proc/$pid/fd/2")" = /dev/null
# The descriptors of the process that lead to the file, separated by blanks.
descriptors_of() {
  local fd
  for fd in "/proc/$1/fd/"*; do [ "$(readlink "$fd")" != "$2" ] || printf '%s ' "${fd##*/}"; done
}
fds=$(descriptors_of "$pid" "$WORK/fd.dat")
expect "the book is open on one descriptor above 2 ($fds)" eval '[ "${fds% }" -gt 2 ]'
keys q
expect "the run ends normally" ended

# 4. A printer setting naming the book itself, by its name and through a link.
ln "$WORK/fd.dat" "$WORK/fd-link"
cp "$WORK/fd.dat" "$WORK/fd.copy"
for printer in "$WORK/fd.dat" "$WORK/fd-link"; do
  start "print-$(basename "$printer" .dat)" env KINFOLIO_PRINTER="$printer" "$BIN" /I "/F$WORK/fd.dat"
  wait_for "001 Record " 2 >/dev/null && keys L &&
    wait_for "LASTNAME - Sort output by lastname." 24 >/dev/null && keys L &&
    wait_for "SCREEN - Send output to screen." 24 >/dev/null && keys P &&
    wait_for "F2-Accept Setup" 23 >/dev/null && keys F2 &&
    wait_for "Turn printer on & allign page." 25 >/dev/null && keys Y
  expect "printing into ${printer##*/}: 003" wait_for "Error: [003] - Printer is not responding, any key to continue." 25
  keys x
  wait_for "Hit any key to continue" 25 >/dev/null
  keys x q
  expect "the run ends normally" ended
  expect "the book's bytes are unchanged" cmp -s "$WORK/fd.dat" "$WORK/fd.copy"
done
finish "all checks of odd files and folders passed"
