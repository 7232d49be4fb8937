#!/usr/bin/env bash
# --quiet through a pipe, as a cron line or a timer mails it: the reminder writes nothing when
# nobody has a birthday in the days asked (status 0) and its whole report otherwise; the sync
# writes no summary when nothing changed, and its summary when something did.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
bin=${KINFOLIO_BIN:?}
tools=${KINFOLIO_TOOLS:?}
make_work_dir
w=$WORK
unset KINFOLIO NO_COLOR

# piped DATE ARGS...: the program at noon of DATE, its standard output through a pipe into
# $w/out, standard error in $w/err, its own status in $rc.
piped() {
  local date=$1
  shift
  at_time 20 "$date 12:00:00" "$bin" "$@" </dev/null 2>"$w/err" | cat >"$w/out"
  rc=${PIPESTATUS[0]}
}
# quiet_is WHAT: nothing at all on either output, status 0.
quiet_is() {
  expect "$1: nothing written, status 0" \
    eval '[ "$rc" = 0 ] && [ ! -s "$w/out" ] && [ ! -s "$w/err" ] || { echo "rc $rc: $(od -c "$w/out" "$w/err" | head -4)"; false; }'
}

printf 'Lee|Ann|6|3|1996\nDoe|Max|0|0|0\n' | "$tools/kinfolio_mkbook" "$w/book.dat"
printf 'Doe|Max|0|0|0\n' | "$tools/kinfolio_mkbook" "$w/undated.dat"

# Ann's birthday lies in the days asked: the report as without --quiet, byte for byte.
piped 2026-03-05 /D3 "/F$w/book.dat"
cp "$w/out" "$w/loud"
require "the report without --quiet names Ann" grep -qx "    Ann Lee, 6'th of March - 30 years." "$w/loud"
piped 2026-03-05 /D3 --quiet "/F$w/book.dat"
expect "with a birthday, --quiet writes the whole report" \
  eval '[ "$rc" = 0 ] && cmp -s "$w/loud" "$w/out" && [ ! -s "$w/err" ]'
piped 2026-03-06 --quiet /D1 "/F$w/book.dat"
expect "today's birthday too" grep -qx "    Ann Lee, Happy 30'th birthday." "$w/out"

# Nobody in the days asked: without --quiet "No birthday's found.", with it nothing at all.
piped 2026-03-07 /D14 "/F$w/book.dat"
require "without --quiet the report says so" grep -qx "No birthday's found." "$w/out"
piped 2026-03-07 /D14 --quiet "/F$w/book.dat"
quiet_is "no birthday in 14 days"
# Across the year end, where the window holds only people without a birthday.
piped 2026-12-28 /D7 --quiet "/F$w/undated.dat"
quiet_is "only people without a birthday"
# A book that cannot be read still says so, quiet or not.
piped 2026-03-07 --quiet "/F$w/missing.dat"
expect "a missing book: 800 on standard error, status 1" \
  eval '[ "$rc" = 1 ] && grep -q "\[800\]" "$w/err" && [ ! -s "$w/out" ]'

# The sync: a first sync writes the cards and says so, quiet or not; a sync with nothing to do
# writes nothing with --quiet; a changed card is told.
mkdir "$w/phone"
sync_piped() { piped 2026-03-05 --sync "$w/phone" "/F$w/book.dat" "$@"; }
sync_piped --quiet
expect "a first --sync --quiet tells its change" \
  eval '[ "$rc" = 0 ] && grep -q "^0 added to the book, 0 changed in the book, 0 removed from the book, 2 added to the folder," "$w/out"'
sync_piped
expect "a sync with nothing to do, without --quiet, writes its summary" \
  grep -q "^0 added to the book, 0 changed in the book, 0 removed from the book, 0 added to the folder," "$w/out"
sync_piped --quiet
quiet_is "--sync --quiet with nothing to do"
sync_piped --quiet --dry-run
quiet_is "--sync --quiet --dry-run with nothing to do"
card=$(grep -l '^N:Lee;Ann' "$w/phone"/*.vcf)
sed -i 's/^BDAY.*/BDAY:1996-03-07\r/' "$card"
sync_piped --dry-run --quiet
expect "a dry run tells the change to come" grep -q ", 1 changed in the book," "$w/out"
sync_piped --quiet
expect "--sync --quiet tells a change" eval '[ "$rc" = 0 ] && grep -q ", 1 changed in the book," "$w/out"'
piped 2026-03-05 --quiet /D2 "/F$w/book.dat"
expect "the changed birthday reaches the report" grep -qx "    Ann Lee, 7'th of March - 30 years." "$w/out"

finish "quiet: all checks passed"
