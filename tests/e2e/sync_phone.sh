#!/usr/bin/env bash
# Nothing on the phone is lost through kinfolio --sync, shown against the real programs: a
# Radicale server on 127.0.0.1 (the phone, played by plain HTTP PUT of vCard 3.0 cards), vdirsyncer
# pairing it with the folder, khard editing the folder, and the book edited as /I edits it
# (kinfolio_editbook). Each check looks at the server's card: a change in the book rewrites only
# what it changed there, a correction keeps the card, the first pairing loses neither side's
# number, a year-less birthday stays year-less, a khard write in the middle of a sync survives it,
# a card taken out by the sync comes back from the trash, and the line the README gives
# (vdirsyncer sync && kinfolio --sync DIR && vdirsyncer sync) runs through a phone edit. Every
# server is the script's own and ends with it.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
. "$(dirname "$0")/lib/sync.sh"
# vdirsyncer with the conflict_resolution the README sets; khard, whose editor changes the note of
# the card it is given, as a user editing in khard would.
readme=${KINFOLIO_SOURCE:?}/README.md
resolution=$(sed -n 's/^conflict_resolution = //p' "$readme")
require "the README sets vdirsyncer's conflict_resolution" [ -n "$resolution" ]
sanitized && untraced_leaks
carddav_setup radicale vdirsyncer khard curl strace python3
edit_tool=$KINFOLIO_TOOLS/kinfolio_editbook
mkdir -p "$w/before"

khard_setup phone
khard_edit() { khard -c "$w/khard.conf" edit "$1" </dev/null >>"$w/khard.log" 2>&1; }

# --- The phone: cards written as a phone sends them, stored by HTTP PUT.
# card UID LINE...: the vCard 3.0 card of UID with these lines, CRLF ended, in $w/cards/UID.vcf.
card() {
  local uid=$1
  shift
  printf '%s\r\n' BEGIN:VCARD VERSION:3.0 "PRODID:-//Apple Inc.//iPhone OS 17.2//EN" "$@" \
    "UID:$uid" END:VCARD >"$w/cards/$uid.vcf"
}
# phone_edit UID PYTHON: the phone changes the server's card: PYTHON changes `lines` in place.
phone_edit() {
  get "$1" || return 1
  python3 - "$w/server/$1.vcf" "$w/cards/$1.vcf" "$2" <<'PY' || return 1
import sys
source, out, code = sys.argv[1:]
lines = open(source, newline="").read().replace("\r\n ", "").split("\r\n")
exec(code)
open(out, "w", newline="").write("\r\n".join(lines))
PY
  put "$1"
}
# keep UID: notes the server's card as it is now, for later comparisons.
keep() { get "$1" && cp "$w/server/$1.vcf" "$w/before/$1.vcf"; }
# lines_of FILE NAME: the unfolded lines of a card that begin with NAME (letters folded).
lines_of() {
  python3 - "$1" "$2" <<'PY'
import sys
text = open(sys.argv[1], newline="").read().replace("\r\n ", "").replace("\n ", "")
for line in text.splitlines():
    if line.upper().startswith(sys.argv[2].upper()):
        print(line)
PY
}
server_line() { lines_of "$w/server/$1.vcf" "$2"; }
# server_is UID NAME LINE: the server's card has exactly this one line beginning with NAME.
server_is() {
  local now
  now=$(server_line "$1" "$2")
  [ "$now" = "$3" ] || { echo "  $1 $2: '$now', not '$3'"; false; }
}
# kept UID NAME...: each line NAME of the server's card is the one noted by keep.
kept() {
  local uid=$1 name now before
  shift
  for name in "$@"; do
    now=$(server_line "$uid" "$name")
    before=$(lines_of "$w/before/$uid.vcf" "$name")
    [ -n "$now" ] && [ "$now" = "$before" ] || { echo "  $uid $name: '$now', was '$before'"; return 1; }
  done
}
# kept_but UID NAME OLD NEW: the server's line NAME is the one noted by keep with OLD made NEW
# (the server writes a card its own way: its own copy is the one compared).
kept_but() {
  local now before
  now=$(server_line "$1" "$2")
  before=$(lines_of "$w/before/$1.vcf" "$2")
  [ -n "$before" ] && [ "$now" = "${before/"$3"/"$4"}" ] ||
    { echo "  $1 $2: '$now', was '$before'"; false; }
}
# server_cards: how many cards the server holds.
server_cards() {
  curl -s -u phone:phone -X PROPFIND -H 'Depth: 1' "$url" | grep -o '<[^>]*href>[^<]*\.vcf<' | wc -l
}

# --- Kinfolio and its book.
# ksync, summary_is, person and has_person: lib/sync.sh.
slot_of() { "$dump_tool" "$book" | grep -F -- " $1" | sed -n 's/^item \([0-9]*\) .*/\1/p'; }
# book_edit LAST|FIRST| FIELD=VALUE...: an UPDATE of that person in the book, as /I makes it;
# the fields: last first street suburb postcode home work day month year message.
book_edit() {
  local who=$1 slot line
  shift
  slot=$(slot_of "$who")
  line=$(person "$who") || return 1
  local last first street suburb postcode home work birth message day month year
  IFS='|' read -r last first street suburb postcode home work birth message <<<"$line"
  IFS=/ read -r day month year <<<"$birth"
  local change
  for change in "$@"; do local "$change"; done
  echo "update|$slot|$last|$first|$day|$month|$year|$street|$suburb|$postcode|$home|$work|$message" |
    "$edit_tool" "$book" >/dev/null
}

# 0. The phone holds four people; the book one of them (Bob Kim, new on both sides) and nobody
# else. Max's street is longer than the book's 25 characters, his postcode has a leading zero,
# his first name is longer than 15, and his home number is the iPhone's preferred mobile.
photo=$(head -c 45 /dev/zero | tr '\0' 'K' | base64 -w0)
card max-1 "N:Fischer;Maximilianusjohannes;;;" "FN:Maximilianusjohannes Fischer" \
  "item1.TEL;type=pref:+39 333 1234567" 'item1.X-ABLabel:_$!<Mobile>!$_' \
  'ADR;type=HOME:;;Flat 4\, 15 Long Windy Crescent;Roma;;00184;IT' \
  "EMAIL;type=INTERNET:max@example.org" "PHOTO;ENCODING=b;TYPE=JPEG:$photo" \
  "ORG:Acme Widgets" "BDAY:1980-04-06" "NOTE:met in Rome"
card bob-2 "N:Kim;Bob;;;" "FN:Bob Kim" "TEL;TYPE=CELL:+1 555 0901" \
  "EMAIL;type=INTERNET:bob@example.org" "BDAY:1970-08-12" "NOTE:phone note"
card cy-3 "N:Cole;Cy;;;" "FN:Cy Cole" "TEL;TYPE=HOME:555 0300" \
  "BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-05" "NOTE:no year"
card dee-4 "N:Dunn;Dee;;;" "FN:Dee Dunn" "TEL;TYPE=HOME:555 0400" \
  "EMAIL;type=INTERNET:dee@example.org" "BDAY:1985-02-03" "NOTE:first note"
card eve-5 "N:Eaton;Eve;;;" "FN:Eve Eaton" "TEL;TYPE=HOME:555 0500" \
  "EMAIL;type=INTERNET:eve@example.org" "PHOTO;ENCODING=b;TYPE=JPEG:$photo" "BDAY:1970-03-04"
for uid in max-1 bob-2 cy-3 dee-4 eve-5; do
  require "the phone stores $uid" put $uid
  keep $uid
done
echo 'add|Kim|Bob|12|8|1970||||555 0900||book note' | "$edit_tool" "$book" >/dev/null
require "the book holds Bob Kim" has_person "Kim|Bob|" "|555 0900|"
vsync
require "vdirsyncer brings the phone's five cards" [ "$(ls "$dir"/*.vcf | wc -l)" = 5 ]

# 1. The first pairing: Bob, new on both sides, loses nothing. His card's only number is a
# mobile, which the book reads as the home phone; the card gains the book's number as a home
# TEL, the mobile stays, and the notes filled differently stay as each side has them, told once.
ksync
expect "the first sync adds the four others to the book" grep -q "^4 added to the book, " "$w/out"
expect "the book's Bob keeps his home number and his note" \
  has_person "Kim|Bob|" "Kim|Bob|||0|555 0900||12/8/1970|book note"
expect "the two notes are told, naming Bob" grep -q 'Bob Kim.*"book note" in the book and "phone note"' "$w/err"
vsync
get bob-2
expect "the server's card gains the book's number as a home TEL" server_is bob-2 "TEL;TYPE=home" "TEL;TYPE=home:555 0900"
expect "and keeps its mobile" server_is bob-2 "TEL;TYPE=CELL" "TEL;TYPE=CELL:+1 555 0901"
expect "and keeps its mobile, EMAIL, UID and note" kept bob-2 "TEL;TYPE=CELL" EMAIL UID NOTE
ksync
expect "the next sync tells the notes no more" \
  eval 'tail -n 1 "$w/out" | grep -q "^0 added to the book, 0 changed in the book" && ! grep -q "Message is" "$w/err"'

# 2. A new suburb on the phone: the book takes it, the card on the server is the phone's.
require "the phone moves Max to Trastevere" phone_edit max-1 \
  "lines = [l.replace(';Roma;', ';Trastevere;') for l in lines]"
keep max-1
vsync
ksync
expect "the phone's suburb changes the book only" summary_is "0 1 0 0 0 0 0"
expect "the book has Trastevere" has_person "Fischer|" "|Trastevere|"
vsync
get max-1
expect "the server's card keeps the phone's ADR, street and postcode zero included" kept max-1 ADR

# 3. A new suburb in the book: only that component changes on the server.
book_edit "Fischer|" suburb=Monti
ksync
expect "the book's suburb is one change in the folder" summary_is "0 0 0 0 1 0 0"
vsync
get max-1
expect "the server's ADR has the new suburb and the street's and postcode's bytes" \
  kept_but max-1 ADR ";Trastevere;" ";Monti;"

# 4. A new home number in the book changes the TEL it came from: the grouped, labelled mobile.
book_edit "Fischer|" home="+39 333 7654321"
ksync
vsync
get max-1
expect "the server's item1.TEL has the new number, its group and parameters kept" \
  kept_but max-1 item1.TEL "+39 333 1234567" "+39 333 7654321"
expect "its label stays, and no other TEL appears" \
  eval 'kept max-1 item1.X-ABLabel && [ "$(server_line max-1 TEL)" = "" ]'

# 5. A correction of the last name and the day of birth in one UPDATE keeps the card: the same
# file and UID, its EMAIL, PHOTO and ORG, the first name's whole spelling in N and FN.
book_edit "Fischer|" last=Fisher day=7
ksync
expect "the correction is one change in the folder, nothing removed or trashed" summary_is "0 0 0 0 1 0 0"
vsync
require "the server still has Max's card under its own name" get max-1
expect "the server's card keeps UID, EMAIL, PHOTO, ORG and the label" kept max-1 UID EMAIL PHOTO ORG item1.X-ABLabel
expect "its N and FN have the new last name and the whole first name" \
  eval 'kept_but max-1 N: Fischer Fisher && kept_but max-1 FN: Fischer Fisher'
expect "its BDAY has the new day" kept_but max-1 BDAY 1980-04-06 1980-04-07
expect "the server holds five cards, none twice" [ "$(server_cards)" = 5 ]

# 6. A birthday without a year: the phone's X-APPLE-OMIT-YEAR=1604 is no year in the book; khard's
# edit writes BDAY:1604-03-05 without the parameter, and it is still no year.
expect "the phone's year-less birthday is year-less in the book" has_person "Cole|Cy|" "|5/3/0|no year"
require "khard edits Cy's card" khard_edit "Cy Cole"
expect "khard wrote the year 1604 without the parameter" \
  eval '[ "$(lines_of "$dir/cy-3.vcf" BDAY)" = "BDAY:1604-03-05" ]'
ksync
expect "the sync takes khard's note, and the birthday stays year-less" \
  eval 'summary_is "0 1 0 0 0 0 0" && has_person "Cole|Cy|" "|5/3/0|edited in khard"'
book_edit "Cole|Cy|" home="555 3333"
ksync
vsync
get cy-3
expect "a book edit of Cy leaves the server's BDAY as khard wrote it" server_is cy-3 BDAY "BDAY:1604-03-05"
expect "and the book still has no year for Cy" has_person "Cole|Cy|" "|555 3333||5/3/0|"

# 7. A khard write in the window between the sync's read of a card and its replacement: the
# sync's renameat2 is held by strace until khard has written; strace is then stopped, which lets
# the sync go on. The card keeps khard's change, the next sync merges both, vdirsyncer uploads
# the merged card.
book_edit "Dunn|Dee|" home="555 4444"
strace -qq -f -o /dev/null -e trace=renameat2 -e inject=renameat2:delay_enter=100000000:when=1 \
  sh -c '"$1" --sync "$2" "/F$3" >"$4/race.out" 2>"$4/race.err"; echo $? >"$4/race.rc"' \
  sh "$bin" "$dir" "$book" "$w" &
tracer=$!
# Waits on the sync's new file itself, or the sync's end.
until [ -n "$(find "$dir" -maxdepth 1 -name '.kinfolio-new-*')" ] || ! kill -0 "$tracer" 2>/dev/null; do :; done
expect "khard writes its note while the sync waits to replace the card" khard_edit "Dee Dunn"
kill -KILL "$tracer" 2>/dev/null
wait "$tracer" 2>/dev/null
until [ -s "$w/race.rc" ]; do sleep 0.05; done
expect "the sync ends, naming the card that changed meanwhile" \
  eval '[ "$(cat "$w/race.rc")" = 0 ] && grep -q "dee-4.vcf not written: it changed while the sync ran" "$w/race.err"'
expect "the card is as khard wrote it" \
  eval 'grep -q "^NOTE:edited in khard" "$dir/dee-4.vcf" && grep -q "^TEL;TYPE=HOME:555 0400" "$dir/dee-4.vcf"'
expect "no new file of the sync is left in the folder" [ -z "$(find "$dir" -maxdepth 1 -name '.kinfolio-new-*')" ]
vsync
ksync
expect "the next sync merges: khard's note into the book, the book's number into the card" \
  eval 'summary_is "0 1 0 0 1 0 0" && has_person "Dunn|Dee|" "|555 4444||3/2/1985|edited in khard"'
vsync
get dee-4
expect "vdirsyncer uploads the merged card" \
  eval 'server_is dee-4 NOTE "NOTE:edited in khard" && server_is dee-4 TEL "TEL;TYPE=HOME:555 4444"'
expect "the merged card keeps its EMAIL" kept dee-4 EMAIL

# 8. A card removed by the sync goes to the trash, which vdirsyncer does not upload; moved back
# into the folder, the next sync takes it in and vdirsyncer uploads it again.
echo "remove|$(slot_of "Eaton|Eve|")" | "$edit_tool" "$book" >/dev/null
ksync
expect "Eve's card is removed into the trash" summary_is "0 0 0 0 0 1 0 1"
trashed=$(find "$dir/.kinfolio-trash" -name '*eve-5.vcf' 2>/dev/null)
expect "the trash holds Eve's card and the folder no longer does" \
  eval '[ -n "$trashed" ] && [ ! -e "$dir/eve-5.vcf" ] && grep -q "^UID:eve-5" "$trashed"'
vsync
expect "vdirsyncer deletes it on the server and uploads nothing of the trash" \
  eval '! get eve-5 && [ "$(server_cards)" = 4 ]'
mv "$trashed" "$dir/eve-5.vcf"
ksync
expect "moved back, the card comes into the book" \
  eval 'summary_is "1 0 0 0 0 0 0" && has_person "Eaton|Eve|" "|555 0500||4/3/1970|"'
vsync
expect "vdirsyncer uploads it: the server has Eve's card again, with its EMAIL and PHOTO" \
  eval 'get eve-5 && kept eve-5 UID EMAIL PHOTO && [ "$(server_cards)" = 5 ]'

# 9. The README's line: vdirsyncer sync && kinfolio --sync DIR && vdirsyncer sync. The book's
# change reaches the server in the same run, so a phone edit before the next run changes a card
# only the phone changed, and vdirsyncer goes on even without a conflict_resolution (null, which
# stops at a card changed on both sides). The line it replaces leaves the sync's change in the
# folder until the next run, and there the same phone edit stops vdirsyncer.
# The line is run as the README gives it, on the script's folder and book, with the program under
# test as `kinfolio`; the man page gives the same line.
line=$(sed -n 's/^\(vdirsyncer sync && kinfolio --sync .*\)$/\1/p' "$readme")
require "the README gives the line with two vdirsyncer runs" \
  [ "$line" = "vdirsyncer sync && kinfolio --sync ~/.contacts/phone && vdirsyncer sync" ]
man_line=${line//--/'\-\-'}
expect "the man page gives the same line, in SYNC and in its examples" \
  eval '[ "$(grep -cxF -- "$man_line" "$KINFOLIO_SOURCE/man/kinfolio.1")" = 2 ]'
mkdir -p "$w/bin"
ln -s "$bin" "$w/bin/kinfolio"
sed '/^conflict_resolution/d' "$VDIRSYNCER_CONFIG" >"$w/vdirsyncer-null.conf"
null_vsync() { VDIRSYNCER_CONFIG=$w/vdirsyncer-null.conf vdirsyncer sync >>"$w/vdirsyncer.log" 2>&1; }
readme_line() {
  PATH=$w/bin:$PATH VDIRSYNCER_CONFIG=$w/vdirsyncer-null.conf \
    sh -c "${line/"~/.contacts/phone"/"$dir /F$book"}" >>"$w/vdirsyncer.log" 2>&1
}
book_edit "Dunn|Dee|" message="book says"
expect "the line runs with a change in the book" readme_line
require "the phone changes Dee's home number" phone_edit dee-4 \
  "lines = [l.replace('TEL;TYPE=HOME:555 4444', 'TEL;TYPE=HOME:555 4545') for l in lines]"
expect "the line runs again after the phone's edit: vdirsyncer does not stop" readme_line
expect "the book has both changes" has_person "Dunn|Dee|" "|555 4545||3/2/1985|book says"
get dee-4
expect "the server has both changes" \
  eval 'server_is dee-4 NOTE "NOTE:book says" && server_is dee-4 TEL "TEL;TYPE=HOME:555 4545"'
book_edit "Dunn|Dee|" message="old line"
null_vsync && ksync
require "the old line (vdirsyncer sync && kinfolio --sync DIR) runs" summary_is "0 0 0 0 1 0 0"
require "the phone changes Dee's home number again" phone_edit dee-4 \
  "lines = [l.replace('TEL;TYPE=HOME:555 4545', 'TEL;TYPE=HOME:555 4646') for l in lines]"
: >"$w/vdirsyncer.log"
expect "with the old line, the next run's vdirsyncer stops at the card changed on both sides" \
  eval '! null_vsync && grep -q "One item changed on both sides" "$w/vdirsyncer.log"'

# 10. That conflict, or a phone edit in the seconds between the sync and the second vdirsyncer
# run, is settled by the README's setting ("a wins"): the folder's card, the sync's merge, goes
# up, and the book's edit is not undone.
expect "vdirsyncer as the README sets it settles the conflict and goes on" vsync
get dee-4
expect "the server has the sync's card, with the book's note" server_is dee-4 NOTE "NOTE:old line"
ksync
expect "the next sync has nothing to do: the book keeps its edit" \
  eval 'summary_is "0 0 0 0 0 0 0" && has_person "Dunn|Dee|" "|old line"'

finish "sync with a phone through Radicale, vdirsyncer and khard: all checks passed"
