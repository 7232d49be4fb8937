#!/usr/bin/env bash
# kinfolio --sync patches a phone's cards with the book's changes and nothing else: the book is
# changed through a second folder synced with the same book (each folder keeps its own state),
# then the phone's folder is synced, and each of its cards must be the card as it was with only
# the changed values replaced, byte for byte; khard, started on the phone's folder, reads the
# new values. The cards: an iPhone's 3.0 card whose home number is its preferred mobile (a
# group with a label), a quoted TYPE list, an address whose street the book cuts and whose
# postcode has a leading zero, a first name with a letter code page 437 lacks; a 4.0 card with a
# tel: URI; a card with a UTF-8 byte order mark (which khard cannot read: it is skipped there).
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
. "$(dirname "$0")/lib/sync.sh"
sync_work khard python3
phone=$w/phone
other=$w/other
mkdir -p "$phone" "$other"
tab=$'\t'  # between the columns of khard's --parsable lists
khard_setup phone "$phone" /bin/false

ksync() { # ksync DIR: the sync of DIR with the book; its output in $w/out and $w/err
  "$bin" --sync "$1" "/F$book" >"$w/out" 2>"$w/err"
  rc=$?
  [ "$rc" = 0 ] || { echo "sync of $1: status $rc"; cat "$w/err"; }
}
# edit FOLDER UID PYTHON: runs PYTHON on the lines of that card (CRLF ends), as another program
# editing it would: `lines` is the list of lines, changed in place.
edit() {
  python3 - "$1" "$2" "$3" <<'PY'
import glob, sys
folder, uid, code = sys.argv[1:]
for path in glob.glob(folder + "/*.vcf"):
    data = open(path, "rb").read().decode()
    if "\r\nUID:" + uid + "\r\n" not in data:
        continue
    lines = data.split("\r\n")
    exec(code)
    open(path, "wb").write("\r\n".join(lines).encode())
    sys.exit(0)
sys.exit(1)
PY
}
# change_other UID PYTHON: edits the other folder's card of UID, then syncs the other folder and
# the phone's, so that the book carries the change to the phone.
change_other() {
  require "the other folder has the card of $1" edit "$other" "$1" "$2"
  ksync "$other"
  ksync "$phone"
}
# phone_is FILE EXPECTED: the phone's card is byte for byte the expected file.
phone_is() { cmp -s "$phone/$1" "$w/expected/$1" || { diff "$phone/$1" "$w/expected/$1"; false; }; }
# expect_lines FILE PYTHON: the expected card is the last one with PYTHON applied to its lines.
expect_lines() {
  python3 - "$w/expected/$1" "$2" <<'PY'
import sys
path, code = sys.argv[1:]
data = open(path, "rb").read()
bom = data.startswith(b"\xef\xbb\xbf")
lines = data[3 if bom else 0:].decode().split("\r\n")
exec(code)
open(path, "wb").write((b"\xef\xbb\xbf" if bom else b"") + "\r\n".join(lines).encode())
PY
}
replace() { echo "lines[lines.index('$1')] = '$2'"; }

mkdir -p "$w/expected"
printf '%s\r\n' "BEGIN:VCARD" "VERSION:3.0" "PRODID:-//Apple Inc.//iPhone OS 17.2//EN" \
  "N:Nowak;Łukasz;;;" "FN:Łukasz Nowak" "item1.TEL;type=pref:+39 333 1234567" \
  'item1.X-ABLabel:_$!<Mobile>!$_' 'TEL;TYPE="work,voice":06 555 0200' \
  'ADR;type=HOME:;;Flat 4\, 15 Long Windy Crescent;Roma;;00184;IT' "EMAIL;type=INTERNET:lukasz@example.org" "UID:lukasz-1" "END:VCARD" \
  >"$phone/lukasz-1.vcf"
printf '%s\r\n' "BEGIN:VCARD" "VERSION:4.0" "UID:bob-2" "FN:Bob Kim" "N:Kim;Bob;;;" \
  "TEL;VALUE=uri;TYPE=cell:tel:+61-412-555-999" "END:VCARD" >"$phone/bob-2.vcf"
{
  printf '\xEF\xBB\xBF'
  printf '%s\r\n' "BEGIN:VCARD" "VERSION:3.0" "UID:cy-3" "FN:Cy Cole" "N:Cole;Cy;;;" \
    "NOTE:first" "END:VCARD"
} >"$phone/cy-3.vcf"
cp "$phone"/*.vcf "$w/expected/"

# The book takes the phone's three people, and the other folder the book's three.
ksync "$phone"
require "the book takes the phone's cards" grep -q "^3 added to the book" "$w/out"
ksync "$other"
require "the other folder takes the book's people" grep -q "3 added to the folder" "$w/out"
uid_of() { sed -n 's/^UID:\(.*\)\r$/\1/p' "$(grep -l "^N:$1" "$other"/*.vcf)"; }
lukasz=$(uid_of "Nowak")
bob=$(uid_of "Kim")
cy=$(uid_of "Cole")

# 1. A new suburb: the street and the postcode's zero stay. A new home number goes into the
# mobile it was read from, and a new work number keeps the quotes of its TYPE.
change_other "$lukasz" "
for i, l in enumerate(lines):
    if l.startswith('ADR'): lines[i] = l.replace(';Roma;', ';Trastevere;')
    if l.startswith('TEL;TYPE=home:'): lines[i] = 'TEL;TYPE=home:+39 333 7654321'
    if l.startswith('TEL;TYPE=work:'): lines[i] = 'TEL;TYPE=work:06 555 0299'"
expect "the phone's card is changed" grep -q "1 changed in the folder" "$w/out"
expect_lines lukasz-1.vcf "
$(replace 'ADR;type=HOME:;;Flat 4\\, 15 Long Windy Crescent;Roma;;00184;IT' \
  'ADR;type=HOME:;;Flat 4\\, 15 Long Windy Crescent;Trastevere;;00184;IT')
$(replace 'item1.TEL;type=pref:+39 333 1234567' 'item1.TEL;type=pref:+39 333 7654321')
$(replace 'TEL;TYPE="work,voice":06 555 0200' 'TEL;TYPE="work,voice":06 555 0299')"
expect "only the suburb and the two numbers changed on the phone" phone_is lukasz-1.vcf
expect "khard reads the numbers with their labels" eval \
  'khard --skip-unparsable -c "$w/khard.conf" phone --parsable 2>/dev/null | grep -q "^+39 333 7654321${tab}Łukasz Nowak$tab.*Mobile"'

# 2. A new last name: the first name keeps its Ł, in N and in FN.
change_other "$lukasz" "
for i, l in enumerate(lines):
    if l.startswith('N:'): lines[i] = l.replace('Nowak', 'Kowalski')
    if l.startswith('FN:'): lines[i] = l.replace('Nowak', 'Kowalski')"
expect_lines lukasz-1.vcf "
$(replace 'N:Nowak;Łukasz;;;' 'N:Kowalski;Łukasz;;;')
$(replace 'FN:Łukasz Nowak' 'FN:Łukasz Kowalski')"
expect "only N's last name and FN changed" phone_is lukasz-1.vcf
expect "khard lists the new name" eval \
  'khard --skip-unparsable -c "$w/khard.conf" list --parsable 2>/dev/null | grep -q "${tab}Łukasz Kowalski$tab"'

# 3. The home number emptied: the mobile it came from goes with its label.
change_other "$lukasz" "lines[:] = [l for l in lines if not l.startswith('TEL;TYPE=home:')]"
expect_lines lukasz-1.vcf "lines[:] = [l for l in lines if not l.startswith('item1.')]"
expect "the mobile and its label are gone, nothing else" phone_is lukasz-1.vcf
ksync "$phone"
expect "and the next sync has nothing to do" \
  eval '[ "$rc" = 0 ] && grep -q "^0 added to the book, 0 changed in the book" "$w/out" &&
    grep -q " 0 changed in the folder" "$w/out"'

# 4. A 4.0 tel: URI given a number with blanks becomes a text value, not tel:0412 555 999.
change_other "$bob" "
for i, l in enumerate(lines):
    if l.startswith('TEL;'): lines[i] = 'TEL;TYPE=home:0412 555 999'"
expect_lines bob-2.vcf "$(replace 'TEL;VALUE=uri;TYPE=cell:tel:+61-412-555-999' 'TEL;TYPE=cell:0412 555 999')"
expect "the number is a text value" phone_is bob-2.vcf
expect "khard reads it" eval \
  'khard --skip-unparsable -c "$w/khard.conf" phone --parsable 2>/dev/null | grep -q "^0412 555 999${tab}Bob Kim${tab}cell"'

# 5. A card with a byte order mark keeps it.
change_other "$cy" "
for i, l in enumerate(lines):
    if l.startswith('NOTE:'): lines[i] = 'NOTE:second'"
expect_lines cy-3.vcf "$(replace 'NOTE:first' 'NOTE:second')"
expect "the byte order mark stays" phone_is cy-3.vcf

finish "patched cards change only what the book changed: all checks passed"
