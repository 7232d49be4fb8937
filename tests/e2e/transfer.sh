#!/usr/bin/env bash
# Export and import where they meet the world: end signals while a read or a write is stuck
# (a FIFO nobody writes, a pipe nobody reads, a standard error nobody reads), an export of a
# missing book, an export to a closed or full standard output, dry runs that must change nothing
# (a read-only book, a book an interactive run holds, a missing book), and the people an import
# skips or leaves out, each named on standard error.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
bin=${KINFOLIO_BIN:?}
make_work_dir
w=$WORK
unset KINFOLIO NO_COLOR
on_exit 'for p in ${pids:-}; do kill -KILL "$p" 2>/dev/null; done'

# A book of 255 people with every field filled: its vCard export is far more than a pipe holds.
for i in $(seq 1 255); do
  printf 'Last%03d|First|%d|%d|1990|%s|Suburb of %03d|3053|03 9000 %04d|03 9111 %04d|%s\n' \
    "$i" $((1 + i % 28)) $((1 + i % 12)) "$i Long Street, Flat $i" "$i" "$i" "$i" \
    "a message of fifty characters for person number $i"
done | make_book "$w/full.dat"
printf 'Lee|Ann|12|4|1985\nKim|Bo|1|2|1990\n' | make_book "$w/two.dat"
"$bin" --export=vcard "/F$w/full.dat" >"$w/full.vcf"
require "the full export is larger than a pipe holds ($(wc -c <"$w/full.vcf") bytes)" \
  [ "$(wc -c <"$w/full.vcf")" -gt 65536 ]
# 3000 people with small cards: into an empty book 255 are added and 2745 are named on standard
# error, far more than a pipe holds.
for i in $(seq 1 3000); do
  printf 'BEGIN:VCARD\r\nVERSION:4.0\r\nN:Many%04d;Ann;;;\r\nFN:Ann Many%04d\r\nEND:VCARD\r\n' "$i" "$i"
done >"$w/many.vcf"

# --- End signals while a read or a write is stuck.

pids=
# blocked PID: waits until the program sleeps, stuck in the read or write the test holds up;
# false when it ended first or never got there.
blocked() {
  local state i
  for i in $(seq 200); do
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
    [ "$(readlink "/proc/$1/exe")" = "$(readlink -f "$bin")" ] && [ "$state" = S ] && return 0
    sleep 0.05
  done
  return 1
}
# ended_by SIGNAL PID: sends the signal, waits on the process and sets rc and ms (the time from
# the signal to the end). A run that has not ended after 5 s is killed (rc 137).
ended_by() {
  local dog start
  (sleep 5 && kill -KILL "$2") 2>/dev/null &
  dog=$!
  start=$(date +%s%N)
  kill -s "$1" "$2"
  wait "$2"
  rc=$?
  ms=$((($(date +%s%N) - start) / 1000000))
  times="${times:-}$ms "
  kill "$dog" 2>/dev/null
  wait "$dog" 2>/dev/null
}
number_of() { kill -l "$1"; }

for signal in INT TERM HUP; do
  n=$(number_of "$signal")
  # An import fed by a FIFO that a writer holds open and never writes to.
  cp "$w/two.dat" "$w/book.dat"
  rm -f "$w/fifo" && mkfifo "$w/fifo"
  exec 3<>"$w/fifo"
  "$bin" --import=vcard "$w/fifo" "/F$w/book.dat" >"$w/out" 2>"$w/err" &
  pid=$!
  pids="$pids $pid"
  if blocked "$pid"; then
    ended_by "$signal" "$pid"
    check "import from a stalled FIFO, SIG$signal: status $rc, not $((128 + n))" \
      [ "$rc" -eq $((128 + n)) ]
    check "import from a stalled FIFO, SIG$signal: ended in $ms ms, not within 1 s" [ "$ms" -lt 1000 ]
    check "import from a stalled FIFO, SIG$signal: the book is unchanged" cmp -s "$w/book.dat" "$w/two.dat"
  else
    fail "import from a stalled FIFO, SIG$signal: the run never waited on the FIFO"
  fi
  exec 3>&-

  # An export into a pipe that a reader holds open and never reads.
  cp "$w/full.dat" "$w/book.dat"
  rm -f "$w/pipe" && mkfifo "$w/pipe"
  exec 4<>"$w/pipe"
  "$bin" --export=vcard "/F$w/book.dat" >"$w/pipe" 2>"$w/err" &
  pid=$!
  pids="$pids $pid"
  if blocked "$pid"; then
    ended_by "$signal" "$pid"
    check "export into an unread pipe, SIG$signal: status $rc, not $((128 + n))" [ "$rc" -eq $((128 + n)) ]
    check "export into an unread pipe, SIG$signal: ended in $ms ms, not within 1 s" [ "$ms" -lt 1000 ]
    check "export into an unread pipe, SIG$signal: the book is unchanged" cmp -s "$w/book.dat" "$w/full.dat"
  else
    fail "export into an unread pipe, SIG$signal: the run never waited on the pipe"
  fi
  exec 4<&-
done

# An import into a missing book from a FIFO nobody has opened yet: the open waits; SIGTERM ends
# it, and no book is made.
rm -f "$w/fifo" "$w/none.dat" && mkfifo "$w/fifo"
"$bin" --import=csv "$w/fifo" "/F$w/none.dat" >"$w/out" 2>"$w/err" &
pid=$!
pids="$pids $pid"
if blocked "$pid"; then
  ended_by TERM "$pid"
  check "import waiting to open a FIFO, SIGTERM: status $rc, not 143" [ "$rc" -eq 143 ]
  check "import waiting to open a FIFO, SIGTERM: ended in $ms ms, not within 1 s" [ "$ms" -lt 1000 ]
  check "import waiting to open a FIFO: no book made" [ ! -e "$w/none.dat" ]
else
  fail "import waiting to open a FIFO: the run never waited"
fi

# An import whose standard error nobody reads: the lines come after the save, with the book
# closed, so the book is saved and free while the run is stuck; SIGTERM then ends it at once
# with status 0, the book saved.
rm -f "$w/stuck.dat" "$w/errpipe" && mkfifo "$w/errpipe"
exec 5<>"$w/errpipe"
"$bin" --import=vcard "$w/many.vcf" "/F$w/stuck.dat" >"$w/out" 2>"$w/errpipe" &
pid=$!
pids="$pids $pid"
if blocked "$pid"; then
  check "stuck on standard error: the book is not locked" flock -n "$w/stuck.dat" true
  check "stuck on standard error: the book holds 255 people" \
    [ "$("$bin" --export=csv "/F$w/stuck.dat" | wc -l)" -eq 256 ]
  cp "$w/stuck.dat" "$w/stuck.before"
  ended_by TERM "$pid"
  check "stuck on standard error after the save, SIGTERM: status $rc, not 0" [ "$rc" -eq 0 ]
  check "stuck on standard error, SIGTERM: ended in $ms ms, not within 1 s" [ "$ms" -lt 1000 ]
  check "stuck on standard error: the saved book is kept" cmp -s "$w/stuck.dat" "$w/stuck.before"
else
  fail "an import never got stuck on its standard error"
fi
# The same as a dry run: stuck before anything was saved, so SIGTERM gives 143, and no book.
rm -f "$w/dry.dat"
"$bin" --import=vcard "$w/many.vcf" "/F$w/dry.dat" --dry-run >"$w/out" 2>"$w/errpipe" &
pid=$!
pids="$pids $pid"
if blocked "$pid"; then
  ended_by TERM "$pid"
  check "dry run stuck on standard error, SIGTERM: status $rc, not 143" [ "$rc" -eq 143 ]
  check "dry run stuck on standard error, SIGTERM: ended in $ms ms" [ "$ms" -lt 1000 ]
  check "dry run stuck on standard error: no book" [ ! -e "$w/dry.dat" ]
else
  fail "a dry run never got stuck on its standard error"
fi
exec 5<&-
echo "measured: the stuck runs ended ${times}ms after their signals"

# --- An export only reads.

rm -f "$w/typo.dat"
"$bin" --export=vcard "/F$w/typo.dat" >"$w/out" 2>"$w/err"
rc=$?
check "export of a missing book: status $rc, not 1" [ "$rc" -eq 1 ]
expect "export of a missing book: '$(cat "$w/err")'" \
  [ "$(cat "$w/err")" = "Kinfolio: [800] - Data file empty. [$w/typo.dat]" ]
check "export of a missing book: nothing on standard output" [ ! -s "$w/out" ]
check "export of a missing book: no book made" [ ! -e "$w/typo.dat" ]

# The export's own output closed, or full: an error, the book unchanged.
cp "$w/two.dat" "$w/book.dat"
for format in vcard csv ics; do
  "$bin" "--export=$format" "/F$w/book.dat" >&- 2>"$w/err"
  rc=$?
  check "export $format to a closed standard output: status $rc, not 1" [ "$rc" -eq 1 ]
  check "export $format to a closed standard output: '$(cat "$w/err")'" \
    [ "$(cat "$w/err")" = "Kinfolio: the export could not be written to standard output." ]
  "$bin" "--export=$format" "/F$w/book.dat" >/dev/full 2>"$w/err"
  rc=$?
  check "export $format to a full standard output: status $rc, not 1" [ "$rc" -eq 1 ]
  check "export $format to a full standard output: '$(cat "$w/err")'" \
    [ "$(cat "$w/err")" = "Kinfolio: the export could not be written to standard output." ]
done
check "the closed and full exports left the book as it was" cmp -s "$w/book.dat" "$w/two.dat"
# Closed standard error and input are still stand-ins: the export goes out whole.
"$bin" --export=csv "/F$w/book.dat" >"$w/out" 2>&- <&-
rc=$?
check "export with standard error and input closed: status $rc, not 0" [ "$rc" -eq 0 ]
expect "export with standard error and input closed: $(wc -l <"$w/out") lines" \
  [ "$(wc -l <"$w/out")" -eq 3 ]

# --- A dry run changes nothing.

# dry_run_said WHAT ADDED: the dry run just made ended with status 0 and said that it would add
# ADDED of the 255 people of full.vcf, and leave the rest out.
dry_run_said() {
  check "$1: status $rc, not 0 ($(head -c 200 "$w/err"))" [ "$rc" -eq 0 ]
  expect "$1: '$(cat "$w/out")'" \
    [ "$(cat "$w/out")" = "$2 added, 0 skipped, 0 cut, $((255 - $2)) not added" ]
}

# other COMMAND...: the command as a user who may read the book but not write it or its folder.
mkdir "$w/ro"
chmod 0711 "$w"
other() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
  else
    "$@"
  fi
}
cp "$w/two.dat" "$w/ro/book.dat"
cp "$w/full.vcf" "$w/ro/in.vcf"
touch "$w/ro/.book.dat.new-12345" # what a killed save leaves
chmod 0444 "$w/ro/book.dat"
chmod 0644 "$w/ro/in.vcf" "$w/ro/.book.dat.new-12345"
chmod 0555 "$w/ro"
other "$bin" --import=vcard "$w/ro/in.vcf" "/F$w/ro/book.dat" --dry-run >"$w/out" 2>"$w/err"
rc=$?
dry_run_said "dry run on a read-only book" 253
check "dry run on a read-only book: the book is as it was" cmp -s "$w/ro/book.dat" "$w/two.dat"
check "dry run on a read-only book: the leftover is not swept" [ -e "$w/ro/.book.dat.new-12345" ]
# A missing book in a folder the user may not write: nothing to create, nothing to erase.
other "$bin" --import=vcard "$w/ro/in.vcf" "/F$w/ro/missing.dat" --dry-run >"$w/out" 2>"$w/err"
rc=$?
dry_run_said "dry run on a missing book in a read-only folder" 255
check "dry run on a missing book: none made" [ ! -e "$w/ro/missing.dat" ]
# The same import for real is refused, and the book kept.
other "$bin" --import=vcard "$w/ro/in.vcf" "/F$w/ro/book.dat" >"$w/out" 2>"$w/err"
rc=$?
check "import into a read-only book: status $rc, not 1" [ "$rc" -eq 1 ]
check "import into a read-only book: '$(cat "$w/err")'" \
  [ "$(cat "$w/err")" = "Kinfolio: [904] - DOS could'nt access data file. [$w/ro/book.dat]" ]
chmod 0755 "$w/ro"

# While an interactive run holds the book (its flock), a dry run reads it all the same, and
# sweeps nothing.
cp "$w/two.dat" "$w/held.dat"
touch "$w/.held.dat.new-12345"
rm -f "$w/holder"
flock "$w/held.dat" sh -c "echo \$\$ >'$w/holder'; exec sleep 30" </dev/null >/dev/null 2>&1 &
locker=$!
for _ in $(seq 100); do [ -s "$w/holder" ] && break; sleep 0.05; done
require "the lock of the book is held" [ -s "$w/holder" ]
on_exit "kill $(cat "$w/holder") 2>/dev/null"
"$bin" --import=vcard "$w/full.vcf" "/F$w/held.dat" --dry-run >"$w/out" 2>"$w/err"
rc=$?
dry_run_said "dry run while the book is held" 253
check "dry run while the book is held: the book is as it was" cmp -s "$w/held.dat" "$w/two.dat"
check "dry run while the book is held: the leftover is not swept" [ -e "$w/.held.dat.new-12345" ]
kill "$(cat "$w/holder")" 2>/dev/null
wait "$locker"
# A real import does sweep it: the check above has teeth.
"$bin" --import=vcard "$w/full.vcf" "/F$w/held.dat" >"$w/out" 2>"$w/err"
check "an import sweeps what a killed save left" [ ! -e "$w/.held.dat.new-12345" ]

# --- Every person skipped or left out is named.

cp "$w/two.dat" "$w/named.dat"
printf 'Last name,First name,Birthday\r\nLee,Ann,1985-04-12\r\nLi,Wu,\r\nLi,Wu,\r\nSmith,John,\r\n' >"$w/some.csv"
"$bin" --import=csv "$w/some.csv" "/F$w/named.dat" >"$w/out" 2>"$w/err"
rc=$?
cat >"$w/expected" <<EOF
Kinfolio: Ann Lee: skipped, already in the book
Kinfolio: Wu Li: skipped, already earlier in the file
EOF
check "skipped people are named: status $rc, not 0" [ "$rc" -eq 0 ]
expect "skipped people are named: '$(cat "$w/out")'" [ "$(cat "$w/out")" = "2 added, 2 skipped, 0 cut, 0 not added" ]
expect "skipped people are named on standard error" diff "$w/expected" "$w/err"
rm -f "$w/many.dat"
"$bin" --import=vcard "$w/many.vcf" "/F$w/many.dat" >"$w/out" 2>"$w/err"
rc=$?
check "3000 people: status $rc, not 0" [ "$rc" -eq 0 ]
check "3000 people: '$(cat "$w/out")'" [ "$(cat "$w/out")" = "255 added, 0 skipped, 0 cut, 2745 not added" ]
for i in $(seq 256 3000); do printf 'Kinfolio: Ann Many%04d: not added, the book is full\n' "$i"; done >"$w/expected"
echo "Kinfolio: the book is full at 255 people" >>"$w/expected"
expect "each of the 2745 people beyond the book's 255 is named" diff -q "$w/expected" "$w/err"

finish "transfer: all checks passed"
