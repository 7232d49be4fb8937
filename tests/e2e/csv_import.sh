#!/usr/bin/env bash
# CSV imports of other programs' files and of the shapes that cost most: every fixture (Google,
# Outlook, Thunderbird, Kinfolio and spreadsheets) brings the same three people into an empty book,
# with its time and peak memory printed; the worst shapes of 8 MiB stay under 64 MB of peak
# memory, and under an address space limit of 300,000 KiB none aborts.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
bin=${KINFOLIO_BIN:?}
tools=${KINFOLIO_TOOLS:?}
fixtures=${KINFOLIO_SOURCE:?}/tests/exchange/fixtures
make_work_dir
w=$WORK
unset KINFOLIO NO_COLOR

# measured NAME COMMAND...: runs the command under GNU time; its status in $rc, standard output in
# $w/out, standard error in $w/err, peak memory (KiB) in $peak, and the line for the log.
measured() {
  local name=$1
  shift
  /usr/bin/time -v -o "$w/time" "$@" >"$w/out" 2>"$w/err"
  rc=$?
  peak=$(sed -n 's/^\tMaximum resident set size (kbytes): //p' "$w/time")
  local elapsed
  elapsed=$(sed -n 's/^\tElapsed (wall clock) time (h:mm:ss or m:ss): //p' "$w/time")
  echo "measured: $name: $elapsed, peak $peak KiB, status $rc"
}

people_of() { "$tools/kinfolio_dumpbook" "$1" | grep -a '^item ' | cut -d' ' -f3- | iconv -f CP437 -t UTF-8 | LC_ALL=C sort; }
cat >"$w/expected" <<'EXP'
Kim|Bo|12 Beacon St|Boston|2108||617 555 0100|0/0/0|
Lee|Ann|1 Long St, Flat 2|Carlton|3053|03 9347 1234|03 9650 5678|12/4/1985|met at school, "Lee" family
Müller|Jörg|Hauptstraße 5|München|80331|0171 2345678||29/2/1996|Grüße
EXP

for file in "$fixtures"/*; do
  case $file in *.vcf) continue ;; esac # the vCard fixtures beside them: exchange_large.sh
  name=$(basename "$file")
  rm -f "$w/book.dat"
  measured "$name" "$bin" --import=csv "$file" "/F$w/book.dat"
  check "$name: status $rc ($(head -c 300 "$w/err"))" [ "$rc" -eq 0 ]
  check "$name: '$(cat "$w/out")'" grep -q '^3 added, 0 skipped, [03] cut, 0 not added$' "$w/out"
  people_of "$w/book.dat" >"$w/people"
  check "$name: the three people ($(diff "$w/expected" "$w/people" | head -c 400))" \
    cmp -s "$w/expected" "$w/people"
done

# Outlook fills Gender, Sensitivity, Priority, Private and Anniversary in every row with values
# that say nothing: those columns are not named, unless a row says something in one.
LC_ALL=C sed '$ s/"False"/"True"/' "$fixtures/outlook.csv" >"$w/outlook_private.csv"
named='Kinfolio: the book has no place for the columns "E-mail Address", "E-mail Type", "E-mail Display Name"'
for case in "$fixtures/outlook.csv|$named and \"Initials\", left out" \
  "$w/outlook_private.csv|$named, \"Initials\" and \"Private\", left out"; do
  IFS='|' read -r file expected <<<"$case"
  name=$(basename "$file")
  rm -f "$w/book.dat"
  "$bin" --import=csv "$file" "/F$w/book.dat" >"$w/out" 2>"$w/err"
  rc=$?
  check "$name: status $rc" [ "$rc" -eq 0 ]
  check "$name: the columns named: '$(head -n 1 "$w/err")'" [ "$(head -n 1 "$w/err")" = "$expected" ]
done

# Files of nobody: "0 added", as an empty vCard file, and no book is left behind.
printf 'Last name,First name,Birthday\r\n' >"$w/header_only.csv"
: >"$w/empty.csv"
for name in header_only.csv empty.csv; do
  rm -f "$w/none.dat"
  "$bin" --import=csv "$w/$name" "/F$w/none.dat" >"$w/out" 2>"$w/err"
  rc=$?
  check "$name: status $rc ($(head -c 300 "$w/err"))" [ "$rc" -eq 0 ]
  check "$name: '$(cat "$w/out")'" [ "$(cat "$w/out")" = "0 added, 0 skipped, 0 cut, 0 not added" ]
  check "$name: no book left behind" [ ! -e "$w/none.dat" ]
done

# The worst shapes of 8 MiB.
python3 - "$w" <<'PY'
import sys
w, size = sys.argv[1], 8 * 1024 * 1024
n = size // 12
shapes = {
    'columns.csv': b'Last name,' * (n - 1) + b'Last name\n' + b'L,' * (n - 1) + b'L\n',
    'lines.csv': b'Last name\n' + b'\n' * (size - 10),
    'commas.csv': b'Last name\n' + b',' * (size - 10),
    'header.csv': b',' * size,
    # Half a million people, each named on standard error as skipped: a reader that kept them
    # all (300 bytes each) would pass 64 MB.
    'people.csv': b'Last name\n' + b'a\n' * (size // 16),
    # Every column a name of its own, each with a value in the one row.
    'names.csv': b'Last name,' + b','.join(b'c%d' % i for i in range(500000)) + b'\nL,' + b'x,' * 499999 + b'x\n',
    # UTF-16 is made UTF-8 as a whole before it is read: the text is held twice.
    'utf16.csv': b'\xff\xfe' + ('Last name\n' + '\u20ac,' * ((size - 22) // 4)).encode('utf-16-le'),
}
for name, data in shapes.items():
    open(f'{w}/{name}', 'wb').write(data)
PY
for case in "columns.csv 0" "lines.csv 0" "commas.csv 0" "header.csv 1" "people.csv 0" "names.csv 0" "utf16.csv 1"; do
  read -r name status <<<"$case"
  rm -f "$w/book.dat"
  measured "$name" "$bin" --import=csv "$w/$name" "/F$w/book.dat"
  check "$name: status $rc, not $status ($(head -c 300 "$w/err"))" [ "$rc" -eq "$status" ]
  # AddressSanitizer keeps freed memory aside (its quarantine): the bound holds for the real build.
  sanitized || check "$name: peak memory $peak KiB, not under 64 MB" [ "$peak" -lt 65536 ]
  if [ "$name" = columns.csv ]; then
    check "columns.csv: the repeated column named once ($(head -c 300 "$w/err"))" [ "$(cat "$w/err")" = \
      'Kinfolio: the book has no place for the column "Last name" (a second time), left out' ]
  fi
  if sanitized; then
    echo "SKIP: $name under ulimit -v 300000: AddressSanitizer cannot start under the limit"
    continue
  fi
  rm -f "$w/book.dat"
  (ulimit -v 300000 && exec "$bin" --import=csv "$w/$name" "/F$w/book.dat") >"$w/out" 2>"$w/err"
  rc=$?
  check "$name under ulimit -v 300000: status $rc, not $status ($(head -c 300 "$w/err"))" \
    [ "$rc" -eq "$status" ]
done

finish "csv import: all checks passed"
