#!/usr/bin/env bash
# The command line of the built program: the usage text for refused arguments (exit status 2),
# --help and --version (0), the choice of mode, and the data file name from /F or KINFOLIO.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
bin=${KINFOLIO_BIN:?}
make_work_dir
tmp=$WORK
unset KINFOLIO NO_COLOR

run() {
  (cd "$tmp/work" && at_time 20 '2026-03-05 12:00:00' "$bin" "$@" </dev/null >"$tmp/out" 2>"$tmp/err")
  echo $? >"$tmp/rc"
}

# exit_is STATUS WHAT: the run's exit status.
exit_is() { [ "$(cat "$tmp/rc")" = "$1" ] || fail "$2: exit code $(cat "$tmp/rc"), not $1"; }

title="       MERIDELLANTHORPE'S ADDRESS & BIRTHDAY REMINDER PROGRAM. [VER. 1.0]"
usage_body() { # the usage text from its third line to the examples
  printf '%s\n' \
    "Usage:" \
    "  Kinfolio /I [/B] [/F<filename>]" \
    "  Kinfolio [ [/D<number>] [/B] [/F<filename>] ]" \
    "" \
    "  Options:" \
    "    /I                  ; Interactive mode for adding, searching" \
    "                          editing, viewing or printing data." \
    "    /D<number>          ; Report any birthdays occurring <number>" \
    "                          days ahead. 0<=NUMBER<=255, default is 7." \
    "    /B                  ; Use BIOS writes. Useful for multitasking" \
    "                          environment. Default is BIOS writes off." \
    "    /F<filename>        ; Specifies <filename> as data file." \
    '                          Default file is \KINFOLIO\KINFOLIO.DAT.' \
    "  Examples: " \
    "    Kinfolio            ; Scan ahead 7 days for a birthday." \
    "    Kinfolio /D50       ; Scan ahead 50 days for a birthday." \
    "    Kinfolio /I         ; Go into interactive mode." \
    "    Kinfolio /I /B      ; Interactive mode with BIOS writes." \
    "    Kinfolio /Fnew.dat  ; Search ahead 7 days, using data in new.dat."
}
usage() { # the usage text with the given error line
  printf '%s\n' "$title" "$1"
  usage_body
  printf '%s\n' "$title"
}
help_text() { # the answer to --help: no error line, export and import, the environment
  printf '%s\n' "$title"
  usage_body
  printf '%s\n' \
    "  Exchange:" \
    "    --export=vcard      ; Write the book on standard output as vCard 4.0," \
    "    --export=csv          as CSV, or its birthdays as iCalendar events." \
    "    --export=ics" \
    "    --import=vcard FILE ; Add the people of a vCard or CSV file to the" \
    "    --import=csv FILE     book; with --dry-run only say what it would do." \
    "    --sync=DIR          ; Keep the book and a folder of vCard files (a" \
    "                          vdir) in step both ways; --dry-run as above." \
    "    --quiet             ; Write nothing when the report finds no birthday" \
    "                          or the sync changes nothing." \
    "    --force-delete      ; With --sync: remove from the book the people of" \
    "                          a folder that was emptied (it is refused else)." \
    "    --follow=WHO        ; With --sync: whom the book follows: all (the" \
    "                          default), birthdays, group:NAME, or both joined" \
    "                          by a comma; later syncs keep it." \
    "    --help, -h          ; This text. --version: the program's version." \
    "  A long option takes its value as --sync=DIR or --sync DIR, and may be" \
    "  cut short while it stays unique (--exp csv). The word after" \
    "  --import=FORMAT is its file, whatever it looks like; -- ends the options." \
    "  Settings:" \
    "    KINFOLIO            ; Folder of the data file KINFOLIO.DAT, used when" \
    "                          no /F<filename> is given." \
    "    KINFOLIO_PRINTER    ; Where printed pages go: a file or device, or" \
    "                          |command for a spooler. Default is |lp." \
    "    NO_COLOR            ; When set and not empty, the report has no" \
    "                          colours." \
    "$title"
}

# expect_usage ERROR-LINE ARGS...: the usage text on standard error and nothing else.
expect_usage() {
  local line=$1
  shift
  run "$@"
  if ! diff -u <(usage "$line") "$tmp/err" >"$tmp/diff"; then
    fail "$*: usage text differs"
    cat "$tmp/diff"
  fi
  [ -s "$tmp/out" ] && fail "$*: standard output is not empty"
  exit_is 2 "$*"
}

# expect_answer ARGS...: standard input holds the answer, standard error nothing, status 0.
expect_answer() {
  local expected=$tmp/answer
  cat >"$expected"
  run "$@"
  if ! diff -u "$expected" "$tmp/out" >"$tmp/diff"; then
    fail "$*: standard output differs"
    cat "$tmp/diff"
  fi
  [ -s "$tmp/err" ] && fail "$*: standard error: $(cat "$tmp/err")"
  exit_is 0 "$*"
}

mkdir "$tmp/work"
expect_usage "Kinfolio: [804] - Option unknown. {/X}" /X
expect_usage "Kinfolio: [804] - Option unknown. {/X}" /X /Y
expect_usage "Kinfolio: [804] - Option unknown. {-I}" -I
expect_usage "Kinfolio: [804] - Option unknown. {/Ix}" /Ix
for bad in /D0 /D256 /D-3 /D7x /D; do
  expect_usage "Kinfolio: [803] - Invalid numeric argument. {$bad}" "$bad"
done
# A refused argument touches no data file, even one named before it.
expect_usage "Kinfolio: [804] - Option unknown. {/Q}" /Fnew.dat /Q
[ -e "$tmp/work/new.dat" ] && fail "the usage text created the data file"

# --help (-h) and --version answer on standard output, whatever comes before them, and need no
# data file; an argument refused before them is answered with the usage text.
help_text | expect_answer --help
help_text | expect_answer -h
help_text | expect_answer /I /Fnew.dat --help /X
echo "kinfolio 1.0" | expect_answer --version
[ -e "$tmp/work/new.dat" ] && fail "--help created the data file"
expect_usage "Kinfolio: [804] - Option unknown. {/X}" /X --help
expect_usage "Kinfolio: [804] - Option unknown. {--Help}" --Help

# No /F and no KINFOLIO: message 906 and nothing else.
run /D3
[ "$(cat "$tmp/err")" = "Kinfolio: [906] - Environment variable KINFOLIO not defined." ] ||
  fail "906: standard error is '$(cat "$tmp/err")'"
[ "$(wc -l <"$tmp/err")" = 1 ] || fail "906: more than one line"
[ -s "$tmp/out" ] && fail "906: standard output is not empty"
exit_is 1 "906"
KINFOLIO= run
grep -q '\[906\]' "$tmp/err" || fail "an empty KINFOLIO does not give 906"

# KINFOLIO names the folder of KINFOLIO.DAT, joined with one slash, nothing added or removed.
mkdir "$tmp/book"
printf 'Lee|Ann|6|3|1996\n' | make_book "$tmp/book/KINFOLIO.DAT"
KINFOLIO="$tmp/book" run
grep -qx "    Ann Lee, 6'th of March - 30 years." "$tmp/out" || fail "KINFOLIO: the book was not read: $(cat "$tmp/out" "$tmp/err")"
exit_is 0 "KINFOLIO"
mkdir "$tmp/other"
KINFOLIO="$tmp/other/" run
[ "$(cat "$tmp/err")" = "Kinfolio: [800] - Data file empty. [$tmp/other//KINFOLIO.DAT]" ] ||
  fail "KINFOLIO with a trailing slash: '$(cat "$tmp/err")'"
[ -f "$tmp/other/KINFOLIO.DAT" ] || fail "the missing KINFOLIO.DAT was not created"

# /F wins over KINFOLIO; without KINFOLIO it needs no 906. The name keeps its case.
run /fX.dat
[ "$(cat "$tmp/err")" = "Kinfolio: [800] - Data file empty. [X.dat]" ] || fail "/fX.dat: '$(cat "$tmp/err")'"
[ -f "$tmp/work/X.dat" ] || fail "/fX.dat did not create X.dat"
KINFOLIO="$tmp/book" run "/F$tmp/other/KINFOLIO.DAT"
grep -q "\[$tmp/other/KINFOLIO.DAT\]" "$tmp/err" || fail "/F does not win over KINFOLIO"
# A name cut to 79 characters: the report reads the file of the cut name.
long="$tmp/work/$(printf 'n%.0s' $(seq 1 90))"
cut=${long:0:79}
cp "$tmp/book/KINFOLIO.DAT" "$cut"
run "/F$long"
grep -qx "    Ann Lee, 6'th of March - 30 years." "$tmp/out" || fail "/F cut to 79: $(cat "$tmp/err")"

# /I and /D cancel each other, the later one winning; /B is accepted.
run /I /D3 /B "/F$tmp/book/KINFOLIO.DAT"
grep -qx "Scanning from the 5'th of March forward 3 days..." "$tmp/out" || fail "/I /D3 does not run the report"
run /D3 /I "/F$tmp/book/KINFOLIO.DAT"
grep -q "Scanning" "$tmp/out" && fail "/D3 /I runs the report"
exit_is 1 "/D3 /I without a terminal"
run /D255 '/D$FF' "/F$tmp/book/KINFOLIO.DAT"
grep -qx "Scanning from the 5'th of March forward 255 days..." "$tmp/out" || fail "/D\$FF"

# Long options beside the DOS options, as getopt_long reads them, with POSIXLY_CORRECT set and
# not: each line gives the words, the exit status, and a line of standard output (status 0, a
# CSV line without its CR), of standard error (1) or the usage text's error line (2).
book=$tmp/book/KINFOLIO.DAT
mkdir "$tmp/vdir"
sync_line="0 added to the book, 0 changed in the book, 0 removed from the book, 1 added to the folder, 0 changed in the folder, 0 removed from the folder, 0 left out, 0 put in the trash"
while IFS='|' read -r words status line; do
  for posix in "" 1; do
    # shellcheck disable=SC2086 # the words are split on purpose
    if [ -n "$posix" ]; then POSIXLY_CORRECT=1 run $words; else run $words; fi
    what="$words${posix:+ (POSIXLY_CORRECT)}"
    exit_is "$status" "$what"
    case $status in
      0) tr -d '\r' <"$tmp/out" | grep -qxF -- "$line" || fail "$what: no line '$line' in: $(cat "$tmp/out" "$tmp/err")" ;;
      1) grep -qxF -- "$line" "$tmp/err" || fail "$what: no line '$line' in: $(cat "$tmp/err")" ;;
      2) [ "$(sed -n 2p "$tmp/err")" = "$line" ] || fail "$what: '$(sed -n 2p "$tmp/err")'" ;;
    esac
  done
done <<EOF
--export=csv /F$book|0|Lee,Ann,,,,,,1996-03-06,
--export csv /F$book|0|Lee,Ann,,,,,,1996-03-06,
/F$book --exp csv|0|Lee,Ann,,,,,,1996-03-06,
--sync=$tmp/vdir --dry /F$book|0|$sync_line
/F$book --sync $tmp/vdir --dry-run|0|$sync_line
/D3 --q /F$book|0|    Ann Lee, 6'th of March - 30 years.
/F$book /D3 --|0|    Ann Lee, 6'th of March - 30 years.
--import=csv /Data/a.vcf --dry-run /F$book|1|Kinfolio: nothing imported from /Data/a.vcf: it cannot be opened.
--sync|2|Kinfolio: --sync needs the name of a folder. {--sync}
/F$book --sync=|2|Kinfolio: --sync needs the name of a folder. {--sync=}
-- /I|2|Kinfolio: [804] - Option unknown. {/I}
/F$book -- --sync=$tmp/vdir|2|Kinfolio: [804] - Option unknown. {--sync=$tmp/vdir}
--export pdf|2|Kinfolio: [804] - Option unknown. {--export pdf}
--export=csv --sync $tmp/vdir|2|Kinfolio: give one --export, --import or --sync. {--sync $tmp/vdir}
/I --quiet|2|Kinfolio: --quiet goes with the reminder or --sync. {--quiet}
--sync=$tmp/vdir /D3|2|Kinfolio: [804] - Option unknown. {/D3}
--bogus|2|Kinfolio: [804] - Option unknown. {--bogus}
EOF
[ -z "$(ls -A "$tmp/vdir")" ] || fail "a dry run of the sync wrote into the folder"

finish "command line: all checks passed" "command line check(s) failed"
