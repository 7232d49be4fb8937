#!/usr/bin/env bash
# The birthday report of the built program on real data files, at fixed dates (libfaketime), and
# its data file errors. Output is compared line by line with the lines written here.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
bin=${KINFOLIO_BIN:?}
make_work_dir
tmp=$WORK
unset KINFOLIO NO_COLOR

# run DATE ARGS...: the program at noon of DATE; stdout, stderr and exit code into $tmp.
run() {
  local date=$1
  shift
  at_time 20 "$date 12:00:00" "$bin" "$@" </dev/null >"$tmp/out" 2>"$tmp/err"
  echo $? >"$tmp/rc"
}

# expect_lines TITLE LINE...: standard output is exactly these lines, standard error empty, exit 0.
expect_lines() {
  local title=$1
  shift
  if ! diff -u <(printf '%s\n' "$@") "$tmp/out" >"$tmp/diff"; then
    fail "$title: standard output differs"
    cat "$tmp/diff"
  fi
  [ -s "$tmp/err" ] && fail "$title: unexpected standard error: $(cat "$tmp/err")"
  [ "$(cat "$tmp/rc")" = 0 ] || fail "$title: exit code $(cat "$tmp/rc")"
}

# expect_error TITLE STDERR-LINE STDOUT: one message on standard error, the given standard
# output (exactly), exit 1.
expect_error() {
  local title=$1 message=$2 out=$3
  diff -u <(printf '%s\n' "$message") "$tmp/err" >"$tmp/diff" || {
    fail "$title: standard error differs"
    cat "$tmp/diff"
  }
  cmp -s <(printf '%s' "$out") "$tmp/out" ||
    fail "$title: standard output is '$(od -c "$tmp/out" | head -3)'"
  [ "$(cat "$tmp/rc")" = 1 ] || fail "$title: exit code $(cat "$tmp/rc")"
}

# March: the window's ends, birthdays and a birth today, one day with three people, a year of
# birth after today's year and an unknown one (no age for either), an undated item.
make_book "$tmp/march.dat" <<'LIST'
Smith|John|7|3|1986
Young|Yan|8|3|1990
Old|Ola|8|3|1950
Mid|Mia|8|3|1970
Lee|Ann|5|3|1996
None|Nod|0|0|0
Edge|Ed|12|3|1990
After|Ava|13|3|1990
Before|Bo|4|3|1990
New|Baby|5|3|2026
Ahead|Al|6|3|2027
Zero|Zed|7|3|0
April|Ap|5|4|2000
Late|Lu|7|4|2000
LIST

run 2026-03-05 "/F$tmp/march.dat"
expect_lines "5 March, default 7 days" \
  "" \
  "Scanning from the 5'th of March forward 7 days..." \
  "    Ann Lee, Happy 30'th birthday." \
  "    Baby New, My congratulations mum and dad, all the best for the baby." \
  "    Al Ahead, 6'th of March." \
  "    Zed Zero, 7'th of March." \
  "    John Smith, 7'th of March - 40 years." \
  "    Ola Old, 8'th of March - 76 years." \
  "    Mia Mid, 8'th of March - 56 years." \
  "    Yan Young, 8'th of March - 36 years." \
  "    Ed Edge, 12'th of March - 36 years." \
  "9 birthdays found." \
  ""

run 2026-03-05 /D7 "/F$tmp/march.dat"
cp "$tmp/out" "$tmp/out7"
run 2026-03-05 "/F$tmp/march.dat"
cmp -s "$tmp/out" "$tmp/out7" || fail "/D7 differs from the default"

# /D$1F is hexadecimal 31: 6 March to 6 April.
run 2026-03-06 '/D$1F' "/F$tmp/march.dat"
expect_lines "6 March, \$1F days" \
  "" \
  "Scanning from the 6'th of March forward 31 days..." \
  "    Al Ahead, Happy birthday." \
  "    Zed Zero, 7'th of March." \
  "    John Smith, 7'th of March - 40 years." \
  "    Ola Old, 8'th of March - 76 years." \
  "    Mia Mid, 8'th of March - 56 years." \
  "    Yan Young, 8'th of March - 36 years." \
  "    Ed Edge, 12'th of March - 36 years." \
  "    Ava After, 13'th of March - 36 years." \
  "    Ap April, 5'th of April - 26 years." \
  "9 birthdays found." \
  ""

# The year end.
make_book "$tmp/yearend.dat" <<'LIST'
Jan9|P|9|1|2000
Jan8|P|8|1|2000
Jan2|P|2|1|2000
Jan1|P|1|1|2000
Dec31|P|31|12|2000
Dec30|P|30|12|2000
Dec29|P|29|12|2000
Dec20|P|20|12|2000
Dec19|P|19|12|2000
LIST

run 2026-12-30 /D1 "/F$tmp/yearend.dat"
expect_lines "30 December, 1 day" \
  "" \
  "Scanning from the 30'th of December forward 1 days..." \
  "    P Dec30, Happy 26'th birthday." \
  "    P Dec31, 31'st of December - 26 years." \
  "    P Jan1, 1'st of January - 27 years." \
  "3 birthdays found." \
  ""

run 2026-12-31 /D7 "/F$tmp/yearend.dat"
expect_lines "31 December, 7 days" \
  "" \
  "Scanning from the 31'st of December forward 7 days..." \
  "    P Dec31, Happy 26'th birthday." \
  "    P Jan1, 1'st of January - 27 years." \
  "    P Jan2, 2'nd of January - 27 years." \
  "    P Jan8, 8'th of January - 27 years." \
  "4 birthdays found." \
  ""

run 2026-12-20 /D10 "/F$tmp/yearend.dat"
expect_lines "20 December, 10 days" \
  "" \
  "Scanning from the 20'th of December forward 10 days..." \
  "    P Dec20, Happy 26'th birthday." \
  "    P Dec29, 29'th of December - 26 years." \
  "    P Dec30, 30'th of December - 26 years." \
  "3 birthdays found." \
  ""

# 29 February in a common year: celebrated on 28 February, so listed from 27 February.
make_book "$tmp/leap.dat" <<'LIST'
Leap|Lou|29|2|1992
March|Max|1|3|1992
LIST

run 2026-02-27 /D1 "/F$tmp/leap.dat"
expect_lines "27 February, 1 day" \
  "" \
  "Scanning from the 27'th of February forward 1 days..." \
  "    Lou Leap, 29'th of February - 34 years." \
  "1 birthday found." \
  ""

run 2026-02-28 /D1 "/F$tmp/leap.dat"
expect_lines "28 February, 1 day" \
  "" \
  "Scanning from the 28'th of February forward 1 days..." \
  "    Lou Leap, Happy 34'th birthday." \
  "1 birthday found." \
  ""

run 2026-03-01 /D1 "/F$tmp/leap.dat"
expect_lines "1 March, 1 day" \
  "" \
  "Scanning from the 1'st of March forward 1 days..." \
  "    Max March, Happy 34'th birthday." \
  "1 birthday found." \
  ""

# Undated items are never listed: a wrapping window that finds only them counts 0; without
# them nothing is found.
make_book "$tmp/undated.dat" <<'LIST'
June|Jo|15|6|2000
None|Nod|0|0|0
LIST
run 2026-12-31 /D7 "/F$tmp/undated.dat"
expect_lines "undated only" \
  "" \
  "Scanning from the 31'st of December forward 7 days..." \
  "0 birthdays found." \
  ""
run 2026-03-05 /D7 "/F$tmp/undated.dat"
expect_lines "nothing in a plain window" \
  "" \
  "Scanning from the 5'th of March forward 7 days..." \
  "No birthday's found." \
  ""

make_book "$tmp/june.dat" <<'LIST'
June|Jo|15|6|2000
LIST
run 2026-12-31 /D7 "/F$tmp/june.dat"
expect_lines "nothing in a wrapping window" \
  "" \
  "Scanning from the 31'st of December forward 7 days..." \
  "No birthday's found." \
  ""

# Free slots in the file are loaded but are not part of the rings.
make_book "$tmp/freed.dat" <<'LIST'
~Gone|Gil|6|3|1990
Kept|Kim|7|3|1990
~Gone|Gus|8|3|1990
LIST
run 2026-03-05 "/F$tmp/freed.dat"
expect_lines "free slots" \
  "" \
  "Scanning from the 5'th of March forward 7 days..." \
  "    Kim Kept, 7'th of March - 36 years." \
  "1 birthday found." \
  ""

# Data file errors: one message on standard error, exit 1.
run 2026-03-05 "/F$tmp/missing.dat"
expect_error "missing file" "Kinfolio: [800] - Data file empty. [$tmp/missing.dat]" $'\n'
[ -f "$tmp/missing.dat" ] && [ ! -s "$tmp/missing.dat" ] || fail "missing file: not left created and empty"

make_book "$tmp/header.dat" </dev/null
[ "$(wc -c <"$tmp/header.dat")" = 180 ] || fail "header-only fixture is not one record"
run 2026-03-05 "/F$tmp/header.dat"
expect_error "header only" "Kinfolio: [800] - Data file empty. [$tmp/header.dat]" $'\n'

printf 'A|a|1|1|1990\nB|b|2|1|1990\nC|c|3|1|1990\nD|d|4|1|1990\n' | make_book "$tmp/short.dat"
truncate -s 540 "$tmp/short.dat"
run 2026-03-05 "/F$tmp/short.dat"
expect_error "short file" "Kinfolio: [900] - DOS could'nt read record." $'\n'

mkdir "$tmp/folder.dat"
run 2026-03-05 "/F$tmp/folder.dat"
expect_error "folder" "Kinfolio: [904] - DOS could'nt access data file. [$tmp/folder.dat]" ""

printf 'A|a|1|1|1990\nB|b|2|1|1990\n' | make_book "$tmp/damaged.dat"
# BirthdayNext of slot 1 (byte 176 of record 1) points to a slot that is not in use.
printf '\x09' | dd of="$tmp/damaged.dat" bs=1 seek=$((180 + 176)) conv=notrunc status=none
cp "$tmp/damaged.dat" "$tmp/damaged.before"
run 2026-03-05 "/F$tmp/damaged.dat"
expect_error "damaged file" "Kinfolio: [905] - Data file is damaged. [$tmp/damaged.dat]" $'\n'
cmp -s "$tmp/damaged.dat" "$tmp/damaged.before" || fail "damaged file: the report changed it"

# A full book's report leaves in one write: the lines are held and written at the end.
for i in $(seq 1 255); do printf 'P%03d|N|6|3|1990\n' "$i"; done | make_book "$tmp/full.dat"
if have strace strace; then
  # The leak check cannot run under ptrace; this run alone goes without it.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    at_time 20 "2026-03-05 12:00:00" strace -o "$tmp/trace" -e trace=write "$bin" "/F$tmp/full.dat" \
    </dev/null >"$tmp/out" 2>"$tmp/err"
  grep -q '^255 birthdays found\.$' "$tmp/out" || fail "full book: the summary is not there"
  [ "$(wc -l <"$tmp/out")" = 259 ] || fail "full book: $(wc -l <"$tmp/out") lines, not 259"
  writes=$(grep -c '^write(1,' "$tmp/trace")
  [ "$writes" = 1 ] || fail "full book: the report took $writes writes to standard output, not 1"
else
  echo "SKIP: strace is not installed (apt-get install strace); the writes are not counted"
fi

# The report only reads: the file is the same afterwards.
cp "$tmp/march.dat" "$tmp/march.before"
run 2026-03-05 "/F$tmp/march.dat"
cmp -s "$tmp/march.dat" "$tmp/march.before" || fail "the report changed the data file"

finish "reminder: all checks passed" "reminder check(s) failed"
