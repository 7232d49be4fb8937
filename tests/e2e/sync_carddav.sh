#!/usr/bin/env bash
# kinfolio --sync against the real programs of a vdir: a Radicale server on 127.0.0.1 with one
# address book, vdirsyncer pairing it with the folder, khard reading and writing the folder, and
# a phone played by plain HTTP PUT and DELETE of vCard 3.0 cards. The book is changed in /I in
# tmux. Every server, editor and session is the script's own and ends with it.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
. "$(dirname "$0")/lib/sync.sh"
carddav_setup radicale vdirsyncer khard curl tmux python3

khard_setup phone "$dir" /bin/false

tmux_server sync

# --- The phone.
# phone_card UID LAST FIRST HOME MOBILE STREET SUBURB POSTCODE BDAY NOTE: a vCard 3.0 card with
# EMAIL, PHOTO, ORG, a mobile and a home TEL, ADR, BDAY and NOTE in $w/cards/UID.vcf.
phone_card() {
  python3 - "$w/cards/$1.vcf" "$@" <<'PY'
import base64, sys
out, uid, last, first, home, mobile, street, suburb, postcode, bday, note = sys.argv[1:]
photo = base64.b64encode(bytes((i * 37 + len(uid)) % 256 for i in range(400))).decode()
lines = ["BEGIN:VCARD", "VERSION:3.0", f"PRODID:-//Phone//Contacts 1.0//EN", f"UID:{uid}",
         f"FN:{first} {last}", f"N:{last};{first};;;",
         f"EMAIL;TYPE=INTERNET,HOME:{first.lower()}@example.org",
         f"PHOTO;ENCODING=b;TYPE=JPEG:{photo}", "ORG:Acme Widgets;Sales",
         f"TEL;TYPE=CELL:{mobile}", f"TEL;TYPE=HOME,VOICE:{home}",
         f"ADR;TYPE=HOME:;;{street};{suburb};;{postcode};USA", f"BDAY:{bday}",
         f"NOTE:{note}", "item1.X-ABLabel:friend", "END:VCARD"]
text = ""
for line in lines:
    data = line.encode()
    text_line = data[:75]
    data = data[75:]
    while data:
        text_line += b"\r\n " + data[:74]
        data = data[74:]
    text += text_line.decode() + "\r\n"
open(out, "w", newline="").write(text)
PY
}
# same_line UID NAME: the server's line NAME is the one it held before Kinfolio's syncs (the
# server may write a card its own way: its copy at the start is the one compared).
same_line() {
  local now before
  now=$(lines_of "$1" "$2")
  before=$(CARD_DIR=$w/server0 lines_of "$1" "$2")
  [ -n "$now" ] && [ "$now" = "$before" ]
}

# update_field LAST TABS VALUE: UPDATE of LAST, TABS fields after the last name (5 the home
# phone, 10 the message) set to VALUE.
update_field() {
  find_person "$1" || return 1
  keys u
  wait_for_text -v "$S" "Lastname:" 6 >/dev/null || return 1
  local i
  for i in $(seq "$2"); do keys Tab; done
  keys C-y "$3" F2
  wait_for_text -v "$S" "UPDATE - Modify" 24 >/dev/null || return 1
  keys e
  wait_for_text -v "$S" "FIND - Find or update" 24 >/dev/null
}
# 1. The phone's cards reach the book.
phone_card ann-1 Lee Ann "555 0102" "+1 555 0101" "1 Main St" Springfield 62701 1980-04-05 "met at the fair"
phone_card bob-2 Alexandria-Konstantinopoulou Bob "+30 210 555 0100 99" "+30 69 1234 5678" "Odos 1" Athens 10558 1975-11-30 "long name"
phone_card cy-3 Cole Cy "555 0300" "+1 555 0301" "3 Oak St" Salem 97301 1990-01-02 "to be deleted on the phone"
phone_card dee-4 Dunn Dee "555 0400" "+1 555 0401" "4 Elm St" Dover 19901 1985-02-03 "to be deleted in the book"
phone_card ed-5 Eaton Ed "555 0500" "+1 555 0501" "5 Ash St" Eugene 97401 1970-03-04 "his slot is reused"
for card in ann-1 bob-2 cy-3 dee-4 ed-5; do require "the phone stores $card" put $card; done
vsync
require "vdirsyncer brings the phone's five cards" [ "$(ls "$dir"/*.vcf | wc -l)" = 5 ]
mkdir -p "$w/server0"
for card in ann-1 bob-2; do
  require "the server gives $card" get $card
  cp "$w/server/$card.vcf" "$w/server0/"
done
ksync
expect "phone to book: five people added" summary_is "5 0 0 0 0 0 0"
expect "phone to book: Ann Lee with her home phone, her mobile as work phone, address, birthday and note" \
  has_person "Lee|Ann|" "Lee|Ann|1 Main St|Springfield|62701|555 0102|+1 555 0101|5/4/1980|met at the fair"
expect "the long last name is stored cut, the 17-character number without its blanks" \
  has_person "|Bob|" "Alexandria-Konstanti|Bob|Odos 1|Athens|10558|+30210555010099|+306912345678|30/11/1975|"
expect "each value cut is one line on standard error naming the person and the field" \
  grep -qx 'Kinfolio: Bob Alexandria-Konstantinopoulou: Last name cut to 20 characters, "Alexandria-Konstanti"' "$w/err"

# 2. A second sync writes nothing: the files' bytes and times, the book, the state.
snapshot() { (cd "$dir" && stat -c '%n %s %y %i' .kinfolio-sync *.vcf && sha1sum .kinfolio-sync *.vcf; sha1sum "$book"; stat -c '%y %i' "$book"); }
snapshot >"$w/before"
ksync
expect "a sync with nothing changed changes nothing" summary_is "0 0 0 0 0 0 0"
snapshot >"$w/after"
expect "it rewrites no file, no book and no state (bytes, mtimes and inodes)" cmp -s "$w/before" "$w/after"

# 3. A change in /I reaches the server; the card keeps everything else.
expect "the home phone of Ann is changed in /I" in_book update_field Lee 5 "555 7777"
ksync
expect "the book's change goes to the card" summary_is "0 0 0 0 1 0 0"
vsync
require "the server has Ann's card" get ann-1
expect "the server's card has the new home phone" \
  [ "$(lines_of ann-1 TEL\;TYPE=HOME)" = "TEL;TYPE=HOME,VOICE:555 7777" ]
for property in UID EMAIL PHOTO ORG "TEL;TYPE=CELL" ADR BDAY NOTE PRODID item1.X-ABLabel; do
  expect "the server's card keeps its $property" same_line ann-1 "$property"
done

# 4. A change on the server reaches the book.
phone_card ann-1 Lee Ann "555 7777" "+1 555 0101" "1 Main St" Springfield 62701 1980-04-05 "moved to the coast"
require "the phone changes Ann's note" put ann-1
vsync
ksync
expect "the server's change goes to the book" summary_is "0 1 0 0 0 0 0"
expect "the book has the phone's note" has_person "Lee|Ann|" "|moved to the coast"

# 5. Both sides changed, in different fields: each takes the other's.
expect "the note of Ann is changed in /I" in_book update_field Lee 10 "book note"
phone_card ann-1 Lee Ann "555 8888" "+1 555 0101" "1 Main St" Springfield 62701 1980-04-05 "moved to the coast"
require "the phone changes Ann's home phone" put ann-1
vsync
ksync
expect "both sides take the other's field" summary_is "0 1 0 0 1 0 0"
expect "the book has the phone's number and its own note" \
  has_person "Lee|Ann|" "|555 8888|+1 555 0101|5/4/1980|book note"
vsync
get ann-1
expect "the server has the book's note and its own number" \
  [ "$(lines_of ann-1 NOTE):$(lines_of ann-1 "TEL;TYPE=HOME")" = "NOTE:book note:TEL;TYPE=HOME,VOICE:555 8888" ]

# 6. The same field changed on both sides: the folder's value, the book's reported.
expect "the note of Ann is changed in /I again" in_book update_field Lee 10 "the book says"
cp "$w/server/ann-1.vcf" "$w/cards/ann-1.vcf"
sed -i 's/^NOTE:.*/NOTE:the phone says\r/' "$w/cards/ann-1.vcf"
require "the phone changes Ann's note too" put ann-1
vsync
ksync
expect "the same field on both sides: one change in the book" summary_is "0 1 0 0 0 0 0"
expect "the folder's value is kept" has_person "Lee|Ann|" "|the phone says"
expect "the book's value is reported, naming the person and the field" \
  grep -qx 'Kinfolio: Ann Lee: Message changed in the book and in the folder: the folder'"'"'s "the phone says" is kept, the book'"'"'s "the book says" is not' "$w/err"

# 7. Deletion each way.
require "the phone deletes Cy" delete cy-3
vsync
ksync
expect "a card deleted on the phone: removed from the book" summary_is "0 0 1 0 0 0 0"
expect "Cy is gone from the book" no_person "|Cy|"
expect "Dee is deleted in /I" in_book delete_person Dunn
ksync
expect "a person deleted in the book: the card is removed" summary_is "0 0 0 0 0 1 0"
vsync
expect "the server no longer has Dee's card" no_card dee-4

# 8. A deleted person whose slot ADD reuses never gets the old card.
slot_of() { "$dump_tool" "$book" | sed -n "s/^item \([0-9]*\) $1.*/\1/p"; }
ed_slot=$(slot_of 'Eaton|Ed|')
reuse() { delete_person Eaton && add_person Fox Fay "555 0600"; }
expect "Ed is deleted and Fay added in /I" in_book reuse
expect "Fay has Ed's slot" [ "$(slot_of 'Fox|Fay|')" = "$ed_slot" ]
ksync
expect "the old card goes, the new person gets a card of her own" summary_is "0 0 0 1 0 1 0"
vsync
expect "the server no longer has Ed's card" no_card ed-5
fay=$(grep -l "^N:Fox;Fay" "$dir"/*.vcf)
expect "Fay's card is a new vCard 3.0 named by its new UID, without Ed's EMAIL or PHOTO" \
  eval '[ -n "$fay" ] && grep -q "^VERSION:3.0" "$fay" && ! grep -qi "^EMAIL\|^PHOTO\|ed-5" "$fay" &&
    [ "$(basename "$fay" .vcf)" = "$(sed -n "s/^UID:\(.*\)\r$/\1/p" "$fay")" ]'

# 9. The long last name and the 17-character number stay untouched on the server.
require "the server has Bob's card" get bob-2
expect "the server keeps Bob's card byte for byte after all these syncs" \
  cmp -s "$w/server/bob-2.vcf" "$w/server0/bob-2.vcf"

# 10. A contact made with khard arrives in the book.
khard -c "$w/khard.conf" new -a phone >"$w/khard.out" 2>&1 <<'EOF'
First name : Gil
Last name  : Grant
Phone :
    home : 555 0700
Birthday : 1966-06-16
Note : typed in khard
EOF
expect "khard writes its card" grep -qr "Grant" "$dir"
ksync
expect "khard's contact is added to the book" summary_is "1 0 0 0 0 0 0"
expect "with its phone, birthday and note" has_person "Grant|Gil|" "|555 0700||16/6/1966|typed in khard"
ksync
expect "and the next sync has nothing to do" summary_is "0 0 0 0 0 0 0"
expect "khard lists every person of the folder" \
  eval '[ "$(khard -c "$w/khard.conf" list --parsable 2>/dev/null | wc -l)" = "$(people)" ]'

finish "sync with Radicale, vdirsyncer and khard: all checks passed"
