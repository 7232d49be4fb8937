#!/usr/bin/env bash
# Times export and import of a full book of 255 people beside the birthday report on the same
# book: --export=vcard, csv and ics, and --import=vcard and csv into an empty book (the book is
# removed before each run, so every run adds 255 people and saves), and --import=vcard of the
# same cards with names of eleven scripts (Cyrillic, Greek, Han, kana, Hangul, Arabic, Hebrew,
# Vietnamese, Polish, Turkish, Nordic), with their peak memory. Usage:
# bench/exchange.sh [BUILD-DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}

. "$here/bench/lib.sh"
need_tools hyperfine:hyperfine

build_kinfolio "$here" "$build"

make_people "$work/people.txt"
"$build/tests/kinfolio_mkbook" "$work/book.dat" "$work/people.txt"
"$bin" --export=vcard "/F$work/book.dat" >"$work/book.vcf"
"$bin" --export=csv "/F$work/book.dat" >"$work/book.csv"
# The same cards with the names of other scripts, the person's number kept in each name.
awk 'BEGIN {
  n = split("Петров;Иван|Παπαδόπουλος;Νίκος|李;明|山田;太郎|スズキ;ハナコ|김;민준|علي;محمد|כהן;דוד|" \
            "Nguyễn;Thị Ánh|Żółkiewski;Łukasz|Işık;Şükrü|Ødegård;Þórunn", names, "|")
}
/^N:/ { i++; split(names[(i - 1) % n + 1], part, ";"); last = part[1] i; first = part[2]
        print "N:" last ";" first ";;;\r"; print "FN:" first " " last "\r"; next }
/^FN:/ { next }
{ print }' "$work/book.vcf" >"$work/scripts.vcf"
echo "Files of the 255 people: vCard $(wc -c <"$work/book.vcf") bytes, CSV $(wc -c <"$work/book.csv") bytes"
echo

# One --prepare per command: the imports start from no book.
none=true
fresh="rm -f $work/new.dat"
hyperfine -N --warmup 20 --runs "${KINFOLIO_BENCH_RUNS:-300}" --style basic --export-markdown "$work/times.md" \
  --prepare "$none" -n "report /D7" "$bin /F$work/book.dat /D7" \
  --prepare "$none" -n "report /D255" "$bin /F$work/book.dat /D255" \
  --prepare "$none" -n "export vcard" "$bin --export=vcard /F$work/book.dat" \
  --prepare "$none" -n "export csv" "$bin --export=csv /F$work/book.dat" \
  --prepare "$none" -n "export ics" "$bin --export=ics /F$work/book.dat" \
  --prepare "$fresh" -n "import vcard" "$bin --import=vcard $work/book.vcf /F$work/new.dat" \
  --prepare "$fresh" -n "import csv" "$bin --import=csv $work/book.csv /F$work/new.dat" \
  --prepare "$fresh" -n "import vcard, other scripts" "$bin --import=vcard $work/scripts.vcf /F$work/new.dat" \
  >/dev/null
cat "$work/times.md"
echo
rm -f "$work/new.dat"
"$bin" --import=vcard "$work/scripts.vcf" "/F$work/new.dat" 2>"$work/lines"
echo "The import of other scripts: $(grep -c 'written in Latin letters' "$work/lines") names written in Latin letters"
for file in book scripts; do
  peak=$(for _ in $(seq 1 10); do
    rm -f "$work/new.dat"
    /usr/bin/time -f %M "$bin" --import=vcard "$work/$file.vcf" "/F$work/new.dat" 2>&1 >/dev/null | tail -n 1
  done | sort -n | sed -n 5p)
  echo "Peak RSS of the import of $file.vcf: median $peak KiB"
done
