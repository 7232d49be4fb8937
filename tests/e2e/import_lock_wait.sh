#!/usr/bin/env bash
# An import while /I holds the book waits for the lock, up to 5 seconds: when /I ends within them
# the import goes on and adds its people; when it does not, the import ends with 907 after the
# wait and the book is unchanged.
set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
DUMP=${KINFOLIO_TOOLS:?}/kinfolio_dumpbook
make_work_dir
tmux_server lockwait
book=$WORK/book.dat
printf 'BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Di Dent\r\nN:Dent;Di;;;\r\nEND:VCARD\r\n' >"$WORK/people.vcf"

# hold SESSION: /I on the book, on its main screen.
hold() {
  start_in_pane "$1" "$WORK/$1" "$BIN" /I "/F$book"
  wait_for_text -v "$1" 'birthday data base.'
}
# has_book_open PID: the process has the book open (it opens it just before it takes the lock).
has_book_open() { ls -l "/proc/$1/fd" 2>/dev/null | grep -qF -- "$book"; }
wait_until() {
  local i
  for i in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}

# 1. /I ends while the import waits: the import goes on.
printf 'Adams|Ann|1|1|1960\n' | make_book "$book"
require "/I shows its main screen" hold first
"$BIN" --import=vcard "$WORK/people.vcf" "/F$book" >"$WORK/out1" 2>"$WORK/err1" &
import=$!
expect "the import reaches the book" wait_until has_book_open "$import"
expect "and waits for the lock" kill -0 "$import"
send_keys first q
expect "/I ends" eval 'wait_for_end "$WORK/first" && exit_code_is "$WORK/first" 0'
rc=0
wait "$import" || rc=$?
expect "the import then succeeds (status $rc, '$(cat "$WORK/err1")')" test "$rc" -eq 0
expect "and adds its person" test "$("$DUMP" "$book" | grep -c 'Dent')" -eq 1

# 2. /I holds on: 907 after the wait, the book unchanged.
require "/I shows its main screen again" hold second
cp "$book" "$WORK/book.before"
start=$(date +%s%N)
rc=0
"$BIN" --import=vcard "$WORK/people.vcf" "/F$book" >"$WORK/out2" 2>"$WORK/err2" || rc=$?
waited=$((($(date +%s%N) - start) / 1000000))
expect "the import ends with status 75, try later (got $rc)" test "$rc" -eq 75
expect "with message 907 (got '$(cat "$WORK/err2")')" \
  grep -qxF "Kinfolio: [907] - Data file is in use by another run. [$book]" "$WORK/err2"
expect "after waiting at least 5 seconds (waited $waited ms)" test "$waited" -ge 5000
expect "the book is unchanged" cmp -s "$book" "$WORK/book.before"
send_keys second q
expect "/I ends" eval 'wait_for_end "$WORK/second" && exit_code_is "$WORK/second" 0'
finish
