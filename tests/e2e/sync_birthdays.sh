#!/usr/bin/env bash
# A birthday without a year between the book and the programs that read a vdir: the 3.0 card the
# sync writes (BDAY;X-APPLE-OMIT-YEAR=1604:1604-MM-DD, as Apple writes it) is listed by khard and
# by khal's birthday calendar on its day; khard's edit keeps the year 1604 but drops the
# parameter, and the sync still reads that as no year; a year-less --MMDD card from elsewhere
# comes in year-less too. khard and khal are started on the script's own folders, with the
# script's own configuration.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
. "$(dirname "$0")/lib/sync.sh"
sync_work khard khal
dir=$w/contacts
mkdir -p "$dir"

# khard's editor changes the note of the card it is given, as a user editing in khard would.
khard_setup contacts
cat >"$w/khal.conf" <<EOF
[calendars]
[[birthdays]]
path = $dir
type = birthdays

[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M

[sqlite]
path = $w/khal.db
EOF

ksync() {
  "$bin" --sync "$dir" "/F$book" >"$w/out" 2>"$w/err"
  rc=$?
}
person() { "$dump_tool" "$book" | grep "^item [0-9]* $1|"; }
card_of() { grep -l "^N:$1" "$dir"/*.vcf | head -n 1; }

# 1. The book's year-less birthday goes out as Apple's 3.0 form.
printf 'BEGIN:VCARD\r\nVERSION:4.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nBDAY:--0305\r\nNOTE:hello\r\nEND:VCARD\r\n' \
  >"$w/ann.vcf"
require "the book takes Ann" "$bin" --import=vcard "$w/ann.vcf" "/F$book" >/dev/null
require "the person has no year" eval 'person "Lee|Ann" | grep -q "|5/3/0|hello$"'
ksync
require "the sync writes Ann's card" [ "$rc" = 0 ] && [ -n "$(card_of 'Lee;Ann')" ]
ann=$(card_of 'Lee;Ann')
expect "the card holds Apple's year-less form" \
  grep -qx $'BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-05\r' "$ann"

# 2. khard and khal read it; khal's birthday calendar puts it on 5 March.
expect "khard lists the birthday" \
  eval 'khard -c "$w/khard.conf" birthdays 2>/dev/null | grep -q "Ann Lee"'
khal -c "$w/khal.conf" list 2027-03-01 2027-03-10 >"$w/khal.out" 2>&1
expect "khal puts Ann's birthday on 5 March" \
  eval 'grep -A3 "2027-03-05" "$w/khal.out" | grep -q "Ann Lee"'

# 3. khard's edit writes BDAY:1604-03-05 without the parameter: still no year for the book.
khard -c "$w/khard.conf" edit "Ann Lee" </dev/null >"$w/khard.out" 2>&1
require "khard writes its edit" grep -q "edited in khard" "$ann"
expect "khard keeps the year 1604 and drops the parameter" grep -qx $'BDAY:1604-03-05\r' "$ann"
ksync
expect "the sync takes khard's note" eval '[ "$rc" = 0 ] && person "Lee|Ann" | grep -q "|edited in khard$"'
expect "and the birthday still has no year" eval 'person "Lee|Ann" | grep -q "|5/3/0|"'
ksync
expect "the next sync has nothing to do" grep -q "^0 added to the book, 0 changed in the book" "$w/out"

# 4. A 3.0 card with --MMDD (khal's year-less form) from another program: no year either.
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bob-1\r\nN:Kim;Bob;;;\r\nFN:Bob Kim\r\nBDAY:--1224\r\nEND:VCARD\r\n' \
  >"$dir/bob-1.vcf"
ksync
expect "Bob's year-less birthday comes in" eval 'person "Kim|Bob" | grep -q "|24/12/0|"'

finish "year-less birthdays with khard and khal: all checks passed"
