#!/usr/bin/env bash
# Export and import against the programs people use beside Kinfolio: a full book of 255 people
# (every field filled, accented letters, year-less and unknown birthdays, 29 February) goes out as
# vCard, CSV and iCalendar and is read by khard, python3-vobject, abook, python3-icalendar and
# Python's csv; it comes back into an empty book unchanged; cards written by abook and khard come
# in with the right fields; bad files are refused with a message and leave the book as it was.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
bin=${KINFOLIO_BIN:?}
tools=${KINFOLIO_TOOLS:?}
py=/usr/bin/python3 # Debian's, with python3-vobject and python3-icalendar
make_work_dir
w=$WORK
unset KINFOLIO NO_COLOR

# The full book: CP437 bytes, no "|" (the book maker's separator).
$py - "$w/people.txt" <<'PY'
import sys
alphabet = bytes(c for c in list(range(32, 127)) + list(range(128, 176)) + list(range(224, 255))
                 if c != ord('|'))
at = 0
def fill(n):
    global at
    out = bytearray()
    for _ in range(n):
        at += 7
        out.append(alphabet[at % len(alphabet)])
    return bytes(out)
lines = []
for i in range(255):
    last = bytes([65 + i // 26, 97 + i % 26]) + fill(18)
    first, street, suburb = fill(15), fill(25), fill(20)
    home, work, note = fill(15), fill(15), fill(50)
    postcode = 0 if i % 10 == 0 else (999999 if i == 1 else i * 3923 % 1000000)
    kind = i % 6
    if kind == 0:
        d, m, y = 0, 0, 0                      # unknown
    elif kind == 1:
        d, m, y = 29, 2, 1904 + 4 * (i % 25)   # 29 February
    elif kind == 2:
        d, m, y = (29, 2, 0) if i % 12 == 2 else (1 + i % 28, 1 + i % 12, 0)  # no year
    else:
        d, m, y = 1 + i % 28, 1 + i % 12, 1900 + i % 120
    lines.append(b'|'.join([last, first, str(d).encode(), str(m).encode(), str(y).encode(),
                            street, suburb, str(postcode).encode(), home, work, note]))
open(sys.argv[1], 'wb').write(b'\n'.join(lines) + b'\n')
PY
"$tools/kinfolio_mkbook" "$w/full.dat" "$w/people.txt" || fail "the full book was not made"

# export FORMAT BOOK: standard output in $w/out.FORMAT, standard error in $w/err.
export_book() {
  "$bin" "--export=$1" "/F$2" >"$w/out.$1" 2>"$w/err"
  rc=$?
}
# import FORMAT FILE BOOK [--dry-run]: standard output in $w/out, standard error in $w/err.
import_file() {
  "$bin" "--import=$1" "$2" "/F$3" ${4:+"$4"} >"$w/out" 2>"$w/err"
  rc=$?
}
# The people of a book, one line each, sorted: what kinfolio_dumpbook says of them.
people_of() { "$tools/kinfolio_dumpbook" "$1" | grep -a '^item ' | cut -d' ' -f3- | LC_ALL=C sort; }

for format in vcard csv ics; do
  cp "$w/full.dat" "$w/before.dat"
  export_book "$format" "$w/full.dat"
  check "export $format: exit code $rc" [ "$rc" -eq 0 ]
  check "export $format: nothing on standard error ($(head -c 200 "$w/err"))" [ ! -s "$w/err" ]
  check "export $format left the book as it was" cmp -s "$w/full.dat" "$w/before.dat"
done

# Round trip: both formats into an empty book give the same people.
people_of "$w/full.dat" >"$w/full.people"
for format in vcard csv; do
  rm -f "$w/back.dat"
  import_file "$format" "$w/out.$format" "$w/back.dat"
  check "import $format: exit code $rc" [ "$rc" -eq 0 ]
  check "import $format: '$(cat "$w/out")'" \
    [ "$(cat "$w/out")" = "255 added, 0 skipped, 0 cut, 0 not added" ]
  check "import $format: standard error '$(head -c 300 "$w/err")'" [ ! -s "$w/err" ]
  people_of "$w/back.dat" >"$w/back.people"
  expect "$format round trip gives the same 255 people" cmp -s "$w/full.people" "$w/back.people"
  import_file "$format" "$w/out.$format" "$w/back.dat"
  expect "$format again: every person skipped" \
    [ "$(cat "$w/out")" = "0 added, 255 skipped, 0 cut, 0 not added" ]
done

# Real readers. khard reads a vdir: one card per file.
mkdir "$w/vdir"
csplit -s -z -f "$w/vdir/card" -b '%03d.vcf' "$w/out.vcard" '/^BEGIN:VCARD/' '{*}'
cat >"$w/khard.conf" <<CONF
[addressbooks]
[[book]]
path = $w/vdir
[general]
default_action = list
editor = /bin/false
merge_editor = /bin/false
[contact table]
display = first_name
preferred_version = 4.0
CONF
khard="khard -c $w/khard.conf"
HOME=$w $khard list --parsable --fields uid,name >"$w/khard.list" 2>"$w/khard.err"
HOME=$w $khard birthdays --parsable >"$w/khard.birthdays" 2>>"$w/khard.err"
abook --convert --informat vcard --infile "$w/out.vcard" --outformat csv >"$w/abook.csv" 2>&1
abook --convert --informat vcard --infile "$w/out.vcard" --outformat abook >"$w/abook.abook" 2>&1

expect "khard, python3-vobject, abook, python3-icalendar and csv read the export" $py - "$w" <<'PY'
import csv, datetime, io, sys, vobject, icalendar
w = sys.argv[1]
problems = []
def check(what, got, want):
    if got != want:
        problems.append(f"{what}: {got!r} is not {want!r}")

# The book as kinfolio_dumpbook shows it, in Unicode.
people = []
for line in open(f"{w}/full.people", 'rb').read().split(b'\n'):
    if not line:
        continue
    f = line.decode('cp437').split('|')
    d, m, y = (int(x) for x in f[7].split('/'))
    people.append(dict(last=f[0], first=f[1], street=f[2], suburb=f[3],
                       postcode='' if f[4] == '0' else f[4], home=f[5], work=f[6],
                       day=d, month=m, year=y, note=f[8]))
def full(p):
    return ' '.join(x for x in (p['first'], p['last']) if x)
def iso(p):
    if p['month'] == 0:
        return ''
    return (f"{p['year']:04d}" if p['year'] else '-') + f"-{p['month']:02d}-{p['day']:02d}"
by_name = {full(p): p for p in people}
check('people in the book', len(people), 255)

# Python's csv.
rows = list(csv.DictReader(io.StringIO(open(f"{w}/out.csv", encoding='utf-8', newline='').read())))
check('csv rows', len(rows), 255)
for r in rows:
    p = by_name[' '.join(x for x in (r['First name'], r['Last name']) if x)]
    for column, key in (('Last name', 'last'), ('First name', 'first'), ('Street', 'street'),
                        ('Suburb', 'suburb'), ('Postcode', 'postcode'), ('Home phone', 'home'),
                        ('Work phone', 'work'), ('Message', 'note')):
        check(f"csv {column} of {full(p)}", r[column], p[key])
    check(f"csv Birthday of {full(p)}", r['Birthday'], iso(p))

# python3-vobject.
cards = list(vobject.readComponents(open(f"{w}/out.vcard", encoding='utf-8').read()))
check('vobject cards', len(cards), 255)
uids = set()
for c in cards:
    p = by_name[c.fn.value]
    uids.add(c.uid.value)
    check(f"vobject N of {c.fn.value}", (c.n.value.family, c.n.value.given), (p['last'], p['first']))
    tels = {t.params['TYPE'][0]: t.value for t in c.contents.get('tel', [])}
    check(f"vobject TEL of {c.fn.value}", tels, {'home': p['home'], 'work': p['work']})
    a = c.adr.value
    check(f"vobject ADR of {c.fn.value}", (a.street, a.city, a.code),
          (p['street'], p['suburb'], p['postcode']))
    check(f"vobject NOTE of {c.fn.value}", c.note.value, p['note'])
    want = iso(p).replace('-', '') if p['year'] else iso(p).replace('-', '').replace('', '', 0)
    want = '' if not iso(p) else (f"{p['year']:04d}{p['month']:02d}{p['day']:02d}" if p['year']
                                  else f"--{p['month']:02d}{p['day']:02d}")
    check(f"vobject BDAY of {c.fn.value}", c.bday.value if 'bday' in c.contents else '', want)
check('distinct UIDs', len(uids), 255)

# khard: every card listed with its UID; the birthdays it can read. (khard 0.18 reads --MMDD
# with strptime, whose year 1900 has no 29 February: it leaves those birthdays out.)
listed = [l.split('\t') for l in open(f"{w}/khard.list", encoding='utf-8').read().splitlines()]
check('khard contacts', sorted(u for u, n in listed), sorted(uids))
check('khard errors', open(f"{w}/khard.err").read(), '')
bdays = {}
for l in open(f"{w}/khard.birthdays", encoding='utf-8').read().splitlines():
    date, name = l.split('\t')
    bdays[name] = date
def khard_date(p):  # khard shows a year it was not given as 1900
    return f"{p['year'] or 1900:04d}.{p['month']:02d}.{p['day']:02d}"
want = {full(p): khard_date(p) for p in people
        if p['month'] and not (p['year'] == 0 and p['month'] == 2 and p['day'] == 29)}
check('khard birthdays', {n: bdays.get(n) for n in want}, want)

# abook: the names in its CSV, the birthdays in its own format. abook 0.6.1 keeps the escapes
# of vCard text (\\, \, \;) as they are, writes a double quote into its CSV without doubling it
# (so names holding one are left out here), and its "allcsv" output aborts whatever it is given.
def unescaped(text):
    return text.replace('\\,', ',').replace('\\;', ';').replace('\\\\', '\\')
lines = open(f"{w}/abook.csv", encoding='utf-8').read().splitlines()
check('abook csv lines', len(lines), 255)
names = {unescaped(l[1:l.index('","')]) for l in lines}
plain = {full(p) for p in people if '"' not in full(p)}
check('abook csv names', sorted(plain - names), [])
blocks = open(f"{w}/abook.abook", encoding='utf-8').read().split('\n\n')
seen = {}
for b in blocks:
    fields = dict(l.split('=', 1) for l in b.splitlines() if '=' in l and not l.startswith('#'))
    if 'name' in fields:
        seen[unescaped(fields['name'])] = fields.get('anniversary', '')
check('abook birthdays', seen, {full(p): (f"{p['year']:04d}{p['month']:02d}{p['day']:02d}"
                                          if p['year'] else f"--{p['month']:02d}{p['day']:02d}")
                                if p['month'] else '' for p in people})

# python3-icalendar: one yearly event per dated person, on the right day of 2027.
cal = icalendar.Calendar.from_ical(open(f"{w}/out.ics", 'rb').read())
events = cal.walk('VEVENT')
dated = [p for p in people if p['month']]
check('calendar events', len(events), len(dated))
for e in events:
    name = str(e['SUMMARY'])[:-len("'s birthday")]
    p = by_name[name]
    rule = e['RRULE']
    start = e['DTSTART'].dt
    check(f"event of {name} is all-day", type(start), datetime.date)
    check(f"event of {name} is yearly", rule['FREQ'], ['YEARLY'])
    day = p['day']
    if (p['month'], p['day']) == (2, 29):
        check(f"event of {name} on the last day of February", (rule['BYMONTH'], rule['BYMONTHDAY']),
              ([2], [-1]))
        day = 28  # 2027 is a common year
    check(f"event of {name} starts on the birthday", (start.month, start.day), (p['month'], p['day']))
    check(f"event of {name} in 2027", datetime.date(2027, start.month, day),
          datetime.date(2027, p['month'], day))

for problem in problems[:10]:
    print(problem[:400])
sys.exit(1 if problems else 0)
PY

# Real writers: abook's vCard, khard's cards of version 4.0 (khard writes year-less birthdays
# only there) and 3.0, and a phone's 2.1.
cat >"$w/ab.abook" <<'AB'
[format]
program=abook
version=0.6.1

[0]
name=Hélène Dupré
email=helene@example.org
phone=01 23 45 67 89
workphone=01 98 76 54 32
mobile=06 00 00 00 00
address=12, rue de la Paix
city=Paris
zip=75002
notes=amie; de Lyon
anniversary=1975-11-03

[1]
name=Jörg Müller
anniversary=--02-29
AB
abook --convert --informat abook --infile "$w/ab.abook" --outformat vcard >"$w/abook.vcf" 2>&1
mkdir "$w/kvdir"
sed -i "s|path = $w/vdir|path = $w/kvdir|" "$w/khard.conf"
printf 'First name : Élise\nLast name : Ólafsdóttir\nBirthday : --12-24\nPhone :\n    home : 555 0101\nNote : escaped, commas; semicolons\n' |
  HOME=$w $khard new -a book --vcard-version 4.0 >/dev/null 2>&1
printf 'First name : Ann\nLast name : Lee\nBirthday : 1985-04-12\nAddress :\n    home :\n        Street : 1 Long St, Flat 2\n        Code : 3053\n        City : Carlton\n' |
  HOME=$w $khard new -a book --vcard-version 3.0 >/dev/null 2>&1
cat "$w"/kvdir/*.vcf >"$w/khard.vcf"
printf 'BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=85str=C3=B6m;Bj=\r\n=C3=B6rn\r\nTEL;CELL;PREF:+46 70 1234567\r\nBDAY:19800101\r\nEND:VCARD\r\n' >"$w/phone.vcf"
rm -f "$w/in.dat"
for f in abook khard phone; do
  import_file vcard "$w/$f.vcf" "$w/in.dat"
  check "import of $f's cards: exit code $rc, $(cat "$w/err")" [ "$rc" -eq 0 ]
done
"$tools/kinfolio_dumpbook" "$w/in.dat" | grep -a '^item ' | cut -d' ' -f3- | iconv -f CP437 -t UTF-8 |
  LC_ALL=C sort >"$w/in.people"
cat >"$w/in.expected" <<'EXP'
Dupré|Hélène|12, rue de la Paix|Paris|75002|01 23 45 67 89|01 98 76 54 32|3/11/1975|amie; de Lyon
Lee|Ann|1 Long St, Flat 2|Carlton|3053|||12/4/1985|
Müller|Jörg|||0|||29/2/0|
Olafsdóttir|Élise|||0|555 0101||24/12/0|escaped, commas; semicolons
Åström|Björn|||0|+46 70 1234567||1/1/1980|
EXP
expect "abook, khard and phone cards come in with their fields" \
  diff "$w/in.expected" "$w/in.people"

# Bad input: refused as a whole with a message naming the file and exit status 1; the book stays
# as it was.
cp "$w/full.dat" "$w/book.dat"
cp "$w/book.dat" "$w/book.before"
{ printf '\001'; head -c 10485760 /dev/urandom; } >"$w/big.vcf" # read to its first line
head -c 4096 /dev/urandom >"$w/junk.vcf"
head -c 4096 "$w/out.vcard" >"$w/cut.vcf" # good cards, then one without END:VCARD
printf 'Last name,First name,Birthday\r\nLee,Ann,1985-04-12\r\nKim,Bo\r\n' >"$w/count.csv"
printf 'Last name,First name,Message\r\nLee,Ann,"never ends\r\nKim,Bo,x\r\n' >"$w/quote.csv"
for case in "vcard big.vcf line 1 is not a vCard line" "vcard junk.vcf" "vcard cut.vcf has no END:VCARD" \
  "csv count.csv line 3 has 2 fields, the header row 3" "csv quote.csv never ends" \
  "vcard missing.vcf cannot be opened"; do
  read -r format file why <<<"$case"
  import_file "$format" "$w/$file" "$w/book.dat"
  message=$(head -c 300 "$w/err")
  check "$file: exit code $rc, not 1" [ "$rc" -eq 1 ]
  check "$file: '$message'" grep -q "^Kinfolio: nothing imported from $w/$file: .*${why:-}" "$w/err"
  check "$file: nothing on standard output" [ ! -s "$w/out" ]
  check "$file: the book is as it was" cmp -s "$w/book.dat" "$w/book.before"
done
# A book an interactive run holds (its flock) is refused with 907.
rm -f "$w/holder"
flock "$w/book.dat" sh -c "echo \$\$ >'$w/holder'; exec sleep 10" </dev/null >/dev/null 2>&1 &
for _ in $(seq 50); do [ -s "$w/holder" ] && break; sleep 0.1; done
require "the lock of the book is held" [ -s "$w/holder" ]
import_file vcard "$w/out.vcard" "$w/book.dat"
kill "$(cat "$w/holder")" 2>/dev/null
check "a held book: exit code $rc, not 75" [ "$rc" -eq 75 ]
check "a held book: '$(cat "$w/err")'" \
  [ "$(cat "$w/err")" = "Kinfolio: [907] - Data file is in use by another run. [$w/book.dat]" ]
check "a held book is as it was" cmp -s "$w/book.dat" "$w/book.before"
rm -f "$w/none.dat"
import_file vcard "$w/junk.vcf" "$w/none.dat"
check "a refused file creates no book" [ ! -e "$w/none.dat" ]
import_file vcard "$w/out.vcard" "$w/none.dat" --dry-run
check "--dry-run reports '$(cat "$w/out")'" [ "$(cat "$w/out")" = "255 added, 0 skipped, 0 cut, 0 not added" ]
check "--dry-run writes no book" [ ! -e "$w/none.dat" ]

# Refused command lines: the usage text with the word that is wrong; no book is touched.
for case in "--export=pdf|Kinfolio: [804] - Option unknown. {--export=pdf}" \
  "--import=ics|Kinfolio: [804] - Option unknown. {--import=ics}" \
  "--import=vcard|Kinfolio: --import needs the name of a file to read. {--import=vcard}" \
  "--export=csv --dry-run|Kinfolio: --dry-run goes with --import or --sync. {--dry-run}" \
  "--export=csv --export=vcard|Kinfolio: give one --export, --import or --sync. {--export=vcard}" \
  "--export=csv /I|Kinfolio: [804] - Option unknown. {/I}"; do
  IFS='|' read -r words expected <<<"$case"
  # shellcheck disable=SC2086 # the words are split on purpose
  (cd "$w" && "$bin" "/F$w/refused.dat" $words >"$w/out" 2>"$w/err")
  rc=$?
  check "$words: exit code $rc, not 2" [ "$rc" -eq 2 ]
  got=$(grep -av '^  *MERIDELLANTHORPE' "$w/err" | head -n 1)
  check "$words: '$got'" [ "$got" = "$expected" ]
  check "$words: no book made" [ ! -e "$w/refused.dat" ]
done

finish "exchange: all checks passed"
