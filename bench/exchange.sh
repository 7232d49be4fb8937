#!/usr/bin/env bash
# Times export and import of a full book of 255 people beside the birthday report on the same
# book: --export=vcard, csv and ics, and --import=vcard and csv into an empty book (the book is
# removed before each run, so every run adds 255 people and saves). Usage:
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
  >/dev/null
cat "$work/times.md"
