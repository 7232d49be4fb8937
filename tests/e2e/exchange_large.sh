#!/usr/bin/env bash
# vCard imports of files far larger than a book: an Apple Contacts export of 600 people with a
# photo each (25 MB), 381,000 empty cards, a quoted-printable name part broken softly for 8 MiB,
# and a card larger than 16 MiB. Each is read one card at a time: under a second of processor
# time and its memory bounded by one card (GNU time's peak resident size), never by the file.
# abook reads the same files beside it, for the record.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
bin=${KINFOLIO_BIN:?}
py=/usr/bin/python3
make_work_dir
w=$WORK
unset KINFOLIO NO_COLOR

$py - "$w" <<'PY'
import base64, os, sys
w = sys.argv[1]
random = os.urandom(30000)
def folded(line):
    out = [line[:75]]
    line = line[75:]
    while line:
        out.append(' ' + line[:74])
        line = line[74:]
    return '\r\n'.join(out) + '\r\n'
cards = []
for i in range(600):
    photo = base64.b64encode(bytes([i % 256]) + random[1:]).decode()
    cards.append(
        'BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//iPhone OS 17.2//EN\r\n'
        f'N:Person{i:03d};Anna;;;\r\nFN:Anna Person{i:03d}\r\n'
        f'item1.TEL;type=pref:+61 3 9555 {i:04d}\r\nitem1.X-ABLabel:Office\r\n'
        f'TEL;type=CELL;type=VOICE:0400 000 {i:03d}\r\n'
        f'item2.ADR;type=HOME:;;{i} Long St;Carlton;VIC;3053;Australia\r\n'
        f'BDAY:19{i % 90 + 10:02d}-0{i % 9 + 1}-1{i % 9}\r\n'
        + folded('PHOTO;ENCODING=b;TYPE=JPEG:' + photo) + 'END:VCARD\r\n')
open(f'{w}/iphone.vcf', 'w', newline='').write(''.join(cards))
open(f'{w}/empty.vcf', 'w', newline='').write('BEGIN:VCARD\r\nEND:VCARD\r\n' * 381000)
open(f'{w}/soft.vcf', 'w', newline='').write(
    'BEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE;X=' + 'a=\r\n' * (8 * 1024 * 1024 // 4))
open(f'{w}/soft_value.vcf', 'w', newline='').write(
    'BEGIN:VCARD\r\nN:Lee;Ann;;;\r\nNOTE;ENCODING=QUOTED-PRINTABLE:' +
    'a=\r\n' * (8 * 1024 * 1024 // 4) + 'b\r\nEND:VCARD\r\n')
open(f'{w}/huge.vcf', 'w', newline='').write(
    'BEGIN:VCARD\r\nN:Huge;Hugo;;;\r\nNOTE:' + 'x' * (17 * 1024 * 1024) + '\r\nEND:VCARD\r\n'
    'BEGIN:VCARD\r\nN:Lee;Ann;;;\r\nEND:VCARD\r\n')
PY
size=$(stat -c %s "$w/iphone.vcf")
require "the Apple export is about 25 MB ($size bytes)" [ "$size" -gt 24000000 ] && [ "$size" -lt 27000000 ]

# measure NAME FILE: imports FILE into a new book with GNU time; standard output in $w/out,
# standard error in $w/err, rc, the processor seconds in cpu, the peak resident KiB in peak.
measure() {
  rm -f "$w/$1.dat"
  /usr/bin/time -v -o "$w/$1.time" "$bin" --import=vcard "$2" "/F$w/$1.dat" >"$w/out" 2>"$w/err"
  rc=$?
  cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.2f", s }' "$w/$1.time")
  peak=$(awk -F': ' '/Maximum resident/ { print $2 }' "$w/$1.time")
  wall=$(awk -F': ' '/Elapsed/ { print $2 }' "$w/$1.time")
  echo "measured: $1: ${cpu} s processor, $wall wall, peak ${peak} KiB"
}
# abook_measure FILE: the same for abook's conversion of the file to CSV, for the record only.
abook_measure() {
  /usr/bin/time -v -o "$w/abook.time" abook --convert --infile "$1" --informat vcard \
    --outformat csv >/dev/null 2>&1
  echo "measured: abook $(basename "$1"): $(awk -F': ' '/User time|System time/ { s += $2 }
    END { printf "%.2f", s }' "$w/abook.time") s processor, $(awk -F': ' '/Elapsed/ { print $2 }' \
    "$w/abook.time") wall, peak $(awk -F': ' '/Maximum resident/ { print $2 }' "$w/abook.time") KiB"
}
# within SECONDS KIB: the run took under SECONDS of processor time (these inputs take well under
# 1 s here; the bound is ten times that, so that a slow or busy machine passes and only a reader
# that is not linear fails, which takes minutes on them) and under KIB at its peak. A sanitized
# build is measured but not bounded: its checks and quarantine cost time and memory of their own.
within() {
  sanitized && return 0
  awk -v c="$cpu" -v l="$1" 'BEGIN { exit !(c < 10 * l) }' && [ "$peak" -lt "$2" ]
}

measure iphone "$w/iphone.vcf"
abook_measure "$w/iphone.vcf"
check "iphone: exit code $rc" [ "$rc" -eq 0 ]
expect "iphone: '$(cat "$w/out")'" [ "$(cat "$w/out")" = "255 added, 0 skipped, 0 cut, 345 not added" ]
check "iphone: standard error says the book is full ($(head -c 300 "$w/err"))" \
  grep -q "^Kinfolio: the book is full at 255 people$" "$w/err"
check "iphone: the 345 left out are named ($(grep -c 'not added, the book is full$' "$w/err"))" \
  [ "$(grep -c '^Kinfolio: Anna Person[0-9]*: not added, the book is full$' "$w/err")" -eq 345 ]
expect "iphone: under 1 s (bound 10 s) and 32 MB ($cpu s, $peak KiB)" within 1 32768
dump=$("$KINFOLIO_TOOLS/kinfolio_dumpbook" "$w/iphone.dat" | grep -a '^item ' | grep -a 'Person000|')
check "iphone: the first person's fields ($dump)" \
  grep -q 'Person000|Anna|0 Long St|Carlton|3053|0400 000 000|+61 3 9555 0000|10/1/1910|$' <<<"$dump"

measure empty "$w/empty.vcf"
abook_measure "$w/empty.vcf"
check "empty cards: exit code $rc" [ "$rc" -eq 0 ]
expect "empty cards: '$(cat "$w/out")'" [ "$(cat "$w/out")" = "0 added, 0 skipped, 0 cut, 0 not added" ]
check "empty cards: one line ($(head -c 300 "$w/err"))" [ "$(cat "$w/err")" = \
  "Kinfolio: 381000 cards hold nothing the book keeps, the first at line 1: left out" ]
check "empty cards: no book is left" [ ! -e "$w/empty.dat" ]
expect "empty cards: under 1 s (bound 10 s) and 64 MB ($cpu s, $peak KiB)" within 1 65536

measure soft "$w/soft.vcf"
check "soft breaks: exit code $rc" [ "$rc" -eq 1 ]
check "soft breaks: '$(head -c 300 "$w/err")'" [ "$(cat "$w/err")" = \
  "Kinfolio: nothing imported from $w/soft.vcf: line 2 is not a vCard line." ]
expect "soft breaks: under 1 s (bound 10 s) and 64 MB ($cpu s, $peak KiB)" within 1 65536

measure soft_value "$w/soft_value.vcf"
check "soft breaks in a value: exit code $rc" [ "$rc" -eq 0 ]
check "soft breaks in a value: '$(cat "$w/out")'" \
  [ "$(cat "$w/out")" = "1 added, 0 skipped, 1 cut, 0 not added" ]
expect "soft breaks in a value: under 1 s (bound 10 s) and 64 MB ($cpu s, $peak KiB)" within 1 65536

measure huge "$w/huge.vcf"
check "huge card: exit code $rc" [ "$rc" -eq 0 ]
check "huge card: '$(cat "$w/out")'" [ "$(cat "$w/out")" = "1 added, 0 skipped, 0 cut, 0 not added" ]
check "huge card: '$(head -c 300 "$w/err")'" [ "$(cat "$w/err")" = \
  "Kinfolio: the card of line 1 (Hugo Huge) is larger than 16 MiB: left out" ]
expect "huge card: under 1 s (bound 10 s) and 64 MB ($cpu s, $peak KiB)" within 1 65536

# The exports of the programs people move from (tests/exchange/fixtures): each adds its four
# people; measured beside abook for the record.
for f in "${KINFOLIO_SOURCE:?}"/tests/exchange/fixtures/*.vcf; do
  name=$(basename "$f" .vcf)
  measure "$name" "$f"
  abook_measure "$f"
  check "$name: exit code $rc" [ "$rc" -eq 0 ]
  check "$name: '$(cat "$w/out")'" [ "$(cat "$w/out")" = "4 added, 0 skipped, 1 cut, 0 not added" ]
done

# An empty file, and one of blank lines, hold nobody: "0 added", as a CSV file with its header
# row only; no book is made.
: >"$w/none.vcf"
printf '\r\n\r\n' >"$w/blank.vcf"
for f in none blank; do
  rm -f "$w/$f.dat"
  "$bin" --import=vcard "$w/$f.vcf" "/F$w/$f.dat" >"$w/out" 2>"$w/err"
  rc=$?
  check "$f.vcf: exit code $rc" [ "$rc" -eq 0 ]
  check "$f.vcf: '$(cat "$w/out")'" [ "$(cat "$w/out")" = "0 added, 0 skipped, 0 cut, 0 not added" ]
  check "$f.vcf: nothing on standard error" [ ! -s "$w/err" ]
  check "$f.vcf: no book made" [ ! -e "$w/$f.dat" ]
done

finish "exchange_large: all checks passed"
