#!/usr/bin/env bash
# Whom the book follows, against a phone of real size: a Radicale server on 127.0.0.1 holding 400
# people (90 with a birthday), an iPhone-style group card "Family" of 12 members, 8 more people
# with CATEGORIES:Family, and two vCard 4.0 KIND:group cards, paired with the folder by
# vdirsyncer. The book is changed in /I in tmux. Every server and session is the script's own.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
. "$(dirname "$0")/lib/sync.sh"
carddav_setup radicale vdirsyncer curl tmux python3
tmux_server follow

# --- The phone: p001..p400, the birthday on every fourth up to p360; p001..p012 in the group
# card Family, p013..p020 with CATEGORIES:Family; the 4.0 groups Friends and Work.
python3 - "$w/cards" <<'PY'
import os, sys
out = sys.argv[1]
def write(uid, lines):
    with open(os.path.join(out, uid + ".vcf"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in ["BEGIN:VCARD"] + lines + ["END:VCARD"]))
for i in range(1, 401):
    uid = f"p{i:03d}"
    lines = ["VERSION:3.0", f"UID:{uid}", f"FN:Ann Name{i:03d}", f"N:Name{i:03d};Ann;;;",
             f"TEL;TYPE=HOME:555 {i:04d}"]
    if i % 4 == 0 and i <= 360:
        lines.append(f"BDAY:1980-{i % 12 + 1:02d}-{i % 28 + 1:02d}")
    if 13 <= i <= 20:
        lines.append("CATEGORIES:Friends,Family")
    write(uid, lines)
write("g-family", ["VERSION:3.0", "PRODID:-//Apple Inc.//iOS 17.0//EN", "UID:g-family",
                   "N:Family", "FN:Family", "X-ADDRESSBOOKSERVER-KIND:group"] +
      [f"X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:p{i:03d}" for i in range(1, 13)])
for uid, name, members in (("g-friends", "Friends", range(21, 26)), ("g-work", "Work", range(30, 34))):
    write(uid, ["VERSION:4.0", f"UID:{uid}", "KIND:group", f"FN:{name}"] +
          [f"MEMBER:urn:uuid:p{i:03d}" for i in members])
PY
for card in "$w"/cards/*.vcf; do
  require "the phone stores $(basename "$card")" put "$(basename "$card" .vcf)"
done
vsync
require "vdirsyncer brings the 403 cards" [ "$(ls "$dir"/*.vcf | wc -l)" = 403 ]

# etags: each card of the server and its ETag, by its UID.
etags() {
  curl -s -u phone:phone -X PROPFIND -H 'Depth: 1' -H 'Content-Type: application/xml' "$url" \
    --data '<?xml version="1.0"?><propfind xmlns="DAV:"><prop><getetag/></prop></propfind>' |
    python3 -c '
import re, sys
for response in sys.stdin.read().split("<response>")[1:]:
    href = re.search(r"<href>([^<]*)</href>", response).group(1)
    etag = re.search(r"<getetag>([^<]*)</getetag>", response)
    if href.endswith(".vcf") and etag:
        print(href.rsplit("/", 1)[-1], etag.group(1))' | sort
}
# folder: each card of the folder and the SHA-1 of its bytes.
folder() { (cd "$dir" && sha1sum *.vcf | sort -k 2); }
# untouched_except UIDS...: every card of the server and of the folder but those of UIDS has the
# ETag and the bytes it had at the last look (etags.0, folder.0), which this one replaces.
untouched_except() {
  etags >"$w/etags.1"
  folder >"$w/folder.1"
  local changed uid
  changed=$({
    diff "$w/etags.0" "$w/etags.1" | sed -n 's/^[<>] \([^ ]*\)\.vcf .*/\1/p'
    diff "$w/folder.0" "$w/folder.1" | sed -n 's/^[<>] [^ ]*  \(.*\)\.vcf$/\1/p'
  } | sort -u)
  mv "$w/etags.1" "$w/etags.0"
  mv "$w/folder.1" "$w/folder.0"
  for uid in $changed; do
    [[ " $* " == *" $uid "* ]] || { echo "$uid changed"; return 1; }
  done
}
etags >"$w/etags.0"
folder >"$w/folder.0"
require "the server lists the 403 cards" [ "$(wc -l <"$w/etags.0")" = 403 ]
births() { "$dump_tool" "$book" | sed -n 's/^item [0-9]* //p' | awk -F'|' '$8 !~ /^0\/0\//' | wc -l; }
no_group_person() { ! "$dump_tool" "$book" | grep -qE '^item [0-9]+ (Family|Friends|Work)\|'; }
lines_on_err() { grep -c '^Kinfolio: ' "$w/err"; }

# 1. All of them with a book of 255: the 90 with a birthday are among those taken.
book=$w/all.dat
ksync
expect "all: 255 come in, 145 are left out, no group card counts" summary_is "255 0 0 0 0 0 145"
expect "all: the 90 with a birthday are among them" [ "$(births)" = 90 ]
expect "all: no group card is a person" no_group_person
expect "all: each card left out is named once" [ "$(grep -c ' left out: the book is full at 255 people$' "$w/err")" = 145 ]
expect "all: the last by name is left out, the first without a birthday comes in" \
  eval 'grep -qx "Kinfolio: Ann Name400 (p400.vcf) left out: the book is full at 255 people" "$w/err" &&
    has_person "Name001|" "|555 0001|"'
ksync
expect "all: the next sync has no line per card" eval 'summary_is "0 0 0 0 0 0 145" && [ ! -s "$w/err" ]'
ksync --dry-run
expect "all: --dry-run names them all again" [ "$(lines_on_err)" = 145 ]
vsync
expect "all: nothing on the server or in the folder changed" untouched_except

# 2. The cards with a birthday, into another book.
book=$w/book.dat
ksync --follow=birthdays
expect "birthdays: the 90" summary_is "90 0 0 0 0 0 0"
expect "birthdays: 90 people, each with a birthday" eval '[ "$(people)" = 90 ] && [ "$(births)" = 90 ]'
expect "birthdays: no group card is a person" no_group_person
expect "the state keeps the selection" grep -qx $'follow\twho=birthdays' "$dir/.kinfolio-sync"
ksync
expect "birthdays: a plain sync keeps it and prints only the summary" \
  eval 'summary_is "0 0 0 0 0 0 0" && [ ! -s "$w/err" ] && [ "$(people)" = 90 ]'
vsync
expect "birthdays: nothing on the server or in the folder changed" untouched_except

# 3. The group Family: 12 by the group card, 8 by CATEGORIES; the others leave, their cards stay.
ksync --follow=group:Family --dry-run
expect "group:Family --dry-run: 15 would come, 85 would leave" \
  eval 'summary_is "15 0 85 0 0 0 0 0" && [ "$(people)" = 90 ]'
ksync --follow=group:Family
expect "group:Family: the 20" eval 'summary_is "15 0 85 0 0 0 0 0" && [ "$(people)" = 20 ]'
expect "group:Family: each who leaves is told" \
  [ "$(grep -c 'left the book: the book does not follow its card (--follow=group:Family), which stays as it is$' "$w/err")" = 85 ]
expect "group:Family: Name001 (a member) and Name013 (CATEGORIES) are in the book" \
  eval 'has_person "Name001|" "|555 0001|" && has_person "Name013|" "|555 0013|"'
expect "group:Family: no group card is a person" no_group_person
vsync
expect "group:Family: nothing on the server or in the folder changed" untouched_except

# 4. Both: those of the 20 with a birthday (4, 8, 12, 16, 20).
ksync --follow=birthdays,group:Family
expect "birthdays,group:Family: the 5" eval 'summary_is "0 0 15 0 0 0 0 0" && [ "$(people)" = 5 ]'
expect "birthdays,group:Family: each has a birthday" [ "$(births)" = 5 ]
ksync --follow=group:Family
expect "back to group:Family" eval 'summary_is "15 0 0 0 0 0 0" && [ "$(people)" = 20 ]'
vsync
expect "after both: nothing on the server or in the folder changed" untouched_except

# 5. A person added in /I under group:Family is in Family on the server, in both forms.
expect "Zoe Zed is added in /I" in_book add_person Zed Zoe "555 0999"
ksync
expect "her card is written, the group card takes her" summary_is "0 0 0 1 1 0 0"
vsync
zoe=$(basename "$(grep -l '^N:Zed;Zoe' "$dir"/*.vcf)" .vcf)
expect "the server has her card with CATEGORIES:Family" \
  eval 'get "$zoe" && grep -q "^CATEGORIES:Family" "$w/server/$zoe.vcf"'
expect "the server's group card Family has her as a member" \
  eval 'get g-family && grep -qi "^X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:$zoe" "$w/server/g-family.vcf"'
expect "the group card keeps its 12 members" \
  [ "$(grep -c '^X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:p0' "$w/server/g-family.vcf")" = 12 ]
expect "only her card and the group card changed" untouched_except "$zoe" g-family

# 6. Taken out of Family on the server: p013 loses its CATEGORIES, p001 its member line.
get p013 && sed '/^CATEGORIES/d' "$w/server/p013.vcf" >"$w/cards/p013.vcf"
require "the phone takes p013 out of Family" put p013
get g-family && grep -v 'urn:uuid:p001' "$w/server/g-family.vcf" >"$w/cards/g-family.vcf"
require "the phone takes p001 out of the group card" put g-family
vsync
ksync
expect "both leave the book, nothing goes to the trash" summary_is "0 0 2 0 0 0 0 0"
expect "Name001 and Name013 are no longer in the book" eval 'no_person "Name001|" && no_person "Name013|"'
vsync
expect "both stay on the server" eval 'get p013 && get p001'
expect "no card changed but those the phone changed" untouched_except p013 g-family

# 7. Deleted in the book under group:Family: still on the server, no longer in Family.
expect "Name002 (a member) and Name014 (CATEGORIES) are deleted in /I" \
  in_book eval 'delete_person Name002 && delete_person Name014'
ksync
expect "no card removed: p014 leaves the group, so does p002 in the group card" \
  summary_is "0 0 0 0 2 0 0"
expect "each is told" eval 'grep -qx "Kinfolio: Ann Name002 (p002.vcf) no longer followed: its card stays in the folder, out of Family" "$w/err" &&
  grep -qx "Kinfolio: Ann Name014 (p014.vcf) no longer followed: its card stays in the folder, out of Family" "$w/err"'
vsync
expect "p002 and p014 are still on the server" eval 'get p002 && get p014'
expect "p014 is no longer in Family, still in Friends" \
  eval 'get p014 && [ "$(lines_of p014 CATEGORIES)" = CATEGORIES:Friends ]'
expect "the group card no longer has p002" \
  eval 'get g-family && ! grep -qi "urn:uuid:p002" "$w/server/g-family.vcf"'
expect "only p014 and the group card changed" untouched_except p014 g-family

# 8. A second sync prints only the summary.
ksync
expect "the next sync has nothing to do and says nothing else" \
  eval 'summary_is "0 0 0 0 0 0 0" && [ ! -s "$w/err" ] && [ "$(wc -l <"$w/out")" = 1 ]'

# 9. The import passes over the group cards, in one line.
"$bin" --import=vcard "$w/cards/g-friends.vcf" --dry-run "/F$book" >"$w/out" 2>"$w/err"
expect "the import says it passed over a group card" \
  grep -q '1 group card passed over: a group is not a person' "$w/out" "$w/err"

finish "sync of a selection with Radicale and vdirsyncer: all checks passed"
