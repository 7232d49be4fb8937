#!/usr/bin/env bash
# kinfolio --sync on a folder of cards, without a server: a first sync of 255 cards killed with
# SIGKILL at 25 moments (chosen at random from a fixed seed among the system calls of a whole
# run) and run again ends as one never killed; a folder of 300 cards gives 255 people and keeps
# all 300 files; a sync waits up to 5 s for /I to give the book up, then 907 and status 75, and
# is refused while another sync holds the folder; a dry run changes nothing; the command line's
# refusals.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
untraced_leaks
bin=${KINFOLIO_BIN:?}
dump_tool=${KINFOLIO_TOOLS:?}/kinfolio_dumpbook
make_work_dir
w=$WORK
unset KINFOLIO NO_COLOR

# cards DIR N: N cards of different people, each with an EMAIL and a PHOTO, in DIR.
cards() {
  mkdir -p "$1"
  python3 - "$1" "$2" <<'PY'
import base64, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    last = "Person" + chr(65 + i // 26 % 26) + chr(97 + i % 26) + ("x" * (i // 676))
    first = "Given%03d" % i
    photo = base64.b64encode(bytes((i + k) % 256 for k in range(150))).decode()
    photo_lines = ["PHOTO;ENCODING=b;TYPE=JPEG:" + photo[:48]]
    rest = photo[48:]
    while rest:
        photo_lines.append(" " + rest[:74])
        rest = rest[74:]
    lines = ["BEGIN:VCARD", "VERSION:3.0", f"UID:card-{i:03d}", f"FN:{first} {last}",
             f"N:{last};{first};;;", f"EMAIL:{first.lower()}@example.org", *photo_lines,
             f"TEL;TYPE=HOME:555 {i:04d}", f"BDAY:19{i % 100:02d}-{1 + i % 12:02d}-{1 + i % 28:02d}",
             "END:VCARD"]
    open(f"{folder}/card-{i:03d}.vcf", "w", newline="").write("\r\n".join(lines) + "\r\n")
PY
}
ksync() { # ksync DIR BOOK [ARGS]: standard output in $w/out, standard error in $w/err, rc
  local folder=$1 file=$2
  shift 2
  "$bin" --sync "$folder" "/F$file" "$@" >"$w/out" 2>"$w/err"
  rc=$?
}
summary_is() {
  local n
  read -r -a n <<<"$1"
  local want="${n[0]} added to the book, ${n[1]} changed in the book, ${n[2]} removed from the book, ${n[3]} added to the folder, ${n[4]} changed in the folder, ${n[5]} removed from the folder, ${n[6]} left out, ${n[7]:-$((n[2] + n[5]))} put in the trash"
  [ "$rc" = 0 ] && [ "$(tail -n 1 "$w/out")" = "$want" ] ||
    { echo "rc $rc, summary: $(tail -n 1 "$w/out")"; head -n 3 "$w/err"; false; }
}
people() { "$dump_tool" "$1" | grep -c '^item '; }
distinct_people() { "$dump_tool" "$1" | sed -n 's/^item [0-9]* //p' | sort -u | wc -l; }
files() { find "$1" -maxdepth 1 -name '*.vcf' | wc -l; }
with_email() { grep -l '^EMAIL:' "$1"/*.vcf | wc -l; }
digests() { (cd "$1" && sha1sum -- *.vcf); }

cards "$w/cards255" 255

# 1. SIGKILL at 25 moments of a first sync of 255 cards, then two whole syncs.
cp -r "$w/cards255" "$w/traced"
strace -qq -f -o "$w/trace" "$bin" --sync "$w/traced" "/F$w/traced.dat" >/dev/null 2>&1
require "a whole first sync under strace adds the 255" [ "$(people "$w/traced.dat")" = 255 ]
# The moments: 25 of the run's system calls, each named by its call and its count among them;
# 13 among all its calls, 12 among those from the first write of the book's new file on, where
# the book, the cards and the state are written.
python3 - "$w/trace" >"$w/moments" <<'PY'
import random, re, sys
calls, writes = [], None
for line in open(sys.argv[1]):
    m = re.match(r"\d+\s+([a-z0-9_]+)\(", line)
    if m:
        if writes is None and ".new-" in line:
            writes = len(calls)
        calls.append(m.group(1))
random.seed(22)
moments = random.sample(range(1, writes), 13) + random.sample(range(writes, len(calls)), 12)
for k in sorted(moments):
    print(calls[k], calls[:k + 1].count(calls[k]))
PY
# sync_killed_at CALL N RUN: a sync of the folder RUN into the book RUN.dat, killed by SIGKILL at
# its Nth system call CALL; true when the kill ended it (status 137). Run under sh, which says
# nothing of a child killed.
sync_killed_at() {
  [ "$(sh -c 'strace -qq -f -o /dev/null -e trace="$1" -e inject="$1:signal=KILL:when=$2" \
    "$3" --sync "$4" "/F$4.dat" >/dev/null 2>&1; echo $?' sh "$1" "$2" "$bin" "$3")" = 137 ]
}
require "25 moments are chosen" [ "$(wc -l <"$w/moments")" = 25 ]
killed=0
while read -r call nth; do
  run=$w/kill-$call-$nth
  rm -rf "$run" "$run.dat"
  cp -r "$w/cards255" "$run"
  sync_killed_at "$call" "$nth" "$run" && killed=$((killed + 1))
  ksync "$run" "$run.dat"
  check "after the kill at $call #$nth the sync runs" [ "$rc" = 0 ]
  ksync "$run" "$run.dat"
  check "after the kill at $call #$nth the next sync has nothing to do" summary_is "0 0 0 0 0 0 0"
  check "after the kill at $call #$nth: 255 people, all different" \
    [ "$(people "$run.dat"):$(distinct_people "$run.dat")" = 255:255 ]
  check "after the kill at $call #$nth: 255 files" [ "$(files "$run")" = 255 ]
  check "after the kill at $call #$nth: each file still has its EMAIL" [ "$(with_email "$run")" = 255 ]
  check "after the kill at $call #$nth: no file left over" \
    [ -z "$(find "$run" -name '.kinfolio-new-*')" ]
done <"$w/moments"
expect "each of the 25 kills ends the first sync, and the syncs after it end as one never killed" \
  [ "$killed" = 25 ]

# 1b. SIGKILL at 10 moments of a first sync of a book of 255 into an empty folder, among the
# calls from its first new card on: then two syncs give 255 files, one per person.
mkdir "$w/traced-out"
cp "$w/traced.dat" "$w/book255.dat"
strace -qq -f -o "$w/trace-out" "$bin" --sync "$w/traced-out" "/F$w/book255.dat" >/dev/null 2>&1
require "a whole first sync under strace writes the 255" [ "$(files "$w/traced-out")" = 255 ]
python3 - "$w/trace-out" >"$w/moments-out" <<'PY'
import random, re, sys
calls, writes = [], None
for line in open(sys.argv[1]):
    m = re.match(r"\d+\s+([a-z0-9_]+)\(", line)
    if m:
        if writes is None and ".kinfolio-new-" in line and "O_CREAT" in line:
            writes = len(calls)
        calls.append(m.group(1))
random.seed(23)
for k in sorted(random.sample(range(writes, len(calls)), 10)):
    print(calls[k], calls[:k + 1].count(calls[k]))
PY
killed=0
while read -r call nth; do
  run=$w/out-kill-$call-$nth
  rm -rf "$run" "$run.dat"
  mkdir "$run"
  cp "$w/traced.dat" "$run.dat"
  sync_killed_at "$call" "$nth" "$run" && killed=$((killed + 1))
  ksync "$run" "$run.dat"
  check "after the kill at $call #$nth the sync runs" [ "$rc" = 0 ]
  ksync "$run" "$run.dat"
  check "after the kill at $call #$nth the next sync has nothing to do" summary_is "0 0 0 0 0 0 0"
  check "after the kill at $call #$nth: 255 files, 255 people" \
    [ "$(files "$run"):$(people "$run.dat")" = 255:255 ]
  check "after the kill at $call #$nth: one file per person" \
    [ "$(grep -h '^N:' "$run"/*.vcf | sort -u | wc -l)" = 255 ]
  check "after the kill at $call #$nth: no file left over" \
    [ -z "$(find "$run" -name '.kinfolio-new-*')" ]
done <"$w/moments-out"
expect "each of the 10 kills ends the sync into the folder, and the syncs after it end as one never killed" \
  [ "$killed" = 10 ]

# 2. 300 cards: 255 people, the other 45 left out with a line each, all 300 files kept.
cards "$w/cards300" 300
digests "$w/cards300" >"$w/before"
ksync "$w/cards300" "$w/300.dat"
expect "300 cards: 255 added, 45 left out" summary_is "255 0 0 0 0 0 45"
expect "each card left out is one line naming the person" \
  [ "$(grep -c 'left out: the book is full at 255 people$' "$w/err")" = 45 ]
expect "the book holds 255 people" [ "$(people "$w/300.dat")" = 255 ]
ksync "$w/cards300" "$w/300.dat"
expect "the next sync leaves the 45 out again and changes nothing" summary_is "0 0 0 0 0 0 45"
digests "$w/cards300" >"$w/after"
expect "all 300 files are there, untouched" cmp -s "$w/before" "$w/after"

# 2b. The book to an empty folder: a new vCard 3.0 file for each person; a lost state pairs
# everybody again.
cp -r "$w/cards255" "$w/in"
ksync "$w/in" "$w/out.dat"
mkdir "$w/empty"
ksync "$w/empty" "$w/out.dat"
expect "a book of 255 into an empty folder: 255 new files" summary_is "0 0 0 255 0 0 0"
expect "each a vCard 3.0 named by its UID" eval '[ "$(files "$w/empty")" = 255 ] &&
  [ "$(grep -l "^VERSION:3.0" "$w/empty"/*.vcf | wc -l)" = 255 ] &&
  for f in "$w/empty"/*.vcf; do grep -q "^UID:$(basename "$f" .vcf)" "$f" || exit 1; done'
rm "$w/empty/.kinfolio-sync"
ksync "$w/empty" "$w/out.dat"
expect "with the state lost the next sync pairs everybody again" summary_is "0 0 0 0 0 0 0"
expect "and duplicates nobody" [ "$(files "$w/empty"):$(people "$w/out.dat")" = 255:255 ]

# 2c. The state holds only for its own book: a lost book, or another book, deletes no card.
rm "$w/out.dat"
ksync "$w/empty" "$w/out.dat"
expect "a lost book: everybody comes back, no card is deleted" summary_is "255 0 0 0 0 0 0"
ksync "$w/empty" "$w/other.dat"
expect "another book: the same, into that book" summary_is "255 0 0 0 0 0 0"
expect "the folder keeps its 255 files" [ "$(files "$w/empty")" = 255 ]

# 3. A dry run changes nothing: no book, no state, no lock file.
cp -r "$w/cards255" "$w/dry"
ksync "$w/dry" "$w/dry.dat" --dry-run
expect "a dry run says what it would do" summary_is "255 0 0 0 0 0 0"
expect "and makes no book, state or lock" \
  eval '[ ! -e "$w/dry.dat" ] && [ -z "$(find "$w/dry" -name ".*" -type f)" ]'

cp "$w/300.dat" "$w/readonly.dat"
chmod 444 "$w/readonly.dat"
cp -r "$w/cards300" "$w/ro"
ksync "$w/ro" "$w/readonly.dat" --dry-run
expect "a dry run works on a book it may only read" summary_is "0 0 0 0 0 0 45"

# 3b. A file that is no card is left out with a line, stays as it is, and its person stays.
cp -r "$w/cards255" "$w/bad"
ksync "$w/bad" "$w/bad.dat"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:Broken;Card\r\n' >"$w/bad/card-007.vcf"
printf 'not a card at all\n' >"$w/bad/notes.vcf"
printf 'x' >"$w/bad/other.txt"
(cd "$w/bad" && sha1sum -- card-007.vcf notes.vcf other.txt) >"$w/before"
ksync "$w/bad" "$w/bad.dat"
expect "two files that are no cards: left out, nothing else done" summary_is "0 0 0 0 0 0 2"
expect "each with a line naming the file" eval '[ "$(grep -c "^Kinfolio: card-007.vcf left out: \|^Kinfolio: notes.vcf left out: " "$w/err")" = 2 ]'
ksync "$w/bad" "$w/bad.dat"
expect "the next sync too, and the person of the broken card stays in the book" \
  eval 'summary_is "0 0 0 0 0 0 2" && [ "$(people "$w/bad.dat")" = 255 ]'
(cd "$w/bad" && sha1sum -- card-007.vcf notes.vcf other.txt) >"$w/after"
expect "the files are as they were" cmp -s "$w/before" "$w/after"
# 3c. A file that is no card is remembered with its stamp and why: it is not read again while its
# stamp is the same (the reason the state gives is the one said), and read again once it changes.
expect "the state remembers the file that is no card" \
  grep -q $'^unread\tfile=notes.vcf\tstamp=[0-9:]*\tdigest=[0-9a-f]*\twhy=' "$w/bad/.kinfolio-sync"
sed -i $'s/^\\(unread\tfile=notes.vcf\t.*\twhy=\\).*/\\1as the state says/' "$w/bad/.kinfolio-sync"
ksync "$w/bad" "$w/bad.dat" --dry-run
expect "while its stamp is the same it is not read again" \
  grep -qx 'Kinfolio: notes.vcf left out: as the state says' "$w/err"
touch -d '2020-01-01 00:00' "$w/bad/notes.vcf"
ksync "$w/bad" "$w/bad.dat" --dry-run
expect "once its stamp changes it is read again" \
  eval 'summary_is "0 0 0 0 0 0 2" && ! grep -q "as the state says" "$w/err" && grep -q "^Kinfolio: notes.vcf left out: " "$w/err"'

# 4. A sync while /I holds the book waits for it up to 5 seconds: held on, 907 and exit status 75
# (try later) with nothing changed; /I ending within them lets the sync go on. A refusal while
# another sync holds the folder.
tmux_server syncfolder
book=$w/held.dat
cp -r "$w/cards255" "$w/held"
ksync "$w/held" "$book"
start_in_pane held "$w/pane" "$bin" /I "/F$book"
require "/I holds the book" wait_for_text -v held "255 Records" 2
rm "$w/held/card-000.vcf"
snapshot() { (cd "$w/held" && stat -c '%n %s %y' -- .kinfolio-sync *.vcf; sha1sum "$book"); }
snapshot >"$w/before"
ksync "$w/held" "$book"
expect "a sync while /I runs on ends after its wait with 907 and exit status 75" \
  eval '[ "$rc" = 75 ] && grep -qF "[907] - Data file is in use by another run." "$w/err"'
snapshot >"$w/after"
expect "and changes nothing" cmp -s "$w/before" "$w/after"
flock "$w/held/.kinfolio-sync.lock" "$bin" --sync "$w/held" "/F$book" >"$w/out" 2>"$w/err"
rc=$?
expect "a sync while another holds the folder ends with exit status 1 and a line" \
  eval '[ "$rc" = 1 ] && grep -qF "another sync of $w/held is running" "$w/err"'
"$bin" --sync "$w/held" "/F$book" >"$w/out" 2>"$w/err" &
waiting=$!
# The sync opens the book just before it waits for its lock.
has_book_open() { ls -l "/proc/$waiting/fd" 2>/dev/null | grep -qF -- "$book"; }
for _ in $(seq 100); do has_book_open && break; sleep 0.1; done
require "the sync reaches the book and waits" eval 'has_book_open && kill -0 "$waiting"'
send_keys held q
wait_for_end "$w/pane"
wait "$waiting"
rc=$?
expect "once /I ends within the wait, the sync goes on: the deleted card removes its person" \
  summary_is "0 0 1 0 0 0 0"

# 5. A signal before the sync has changed anything ends it with 128 + its number, all as it was.
cp -r "$w/cards255" "$w/term"
ksync "$w/term" "$w/term.dat"
sed 's/^TEL;TYPE=HOME:.*/TEL;TYPE=HOME:555 9999\r/' "$w/term/card-005.vcf" >"$w/card-005.vcf"
mv "$w/card-005.vcf" "$w/term/card-005.vcf"
(cd "$w/term" && sha1sum -- .kinfolio-sync *.vcf "$w/term.dat") >"$w/before"
# SIGTERM as the changed card is opened
status=$(sh -c 'strace -qq -o /dev/null -P "$1" -e trace=openat -e inject=openat:signal=TERM:when=1 \
  "$2" --sync "$3" "/F$3.dat" >/dev/null 2>&1; echo $?' sh "$w/term/card-005.vcf" "$bin" "$w/term")
expect "SIGTERM while the cards are read ends the sync with 143" [ "$status" = 143 ]
(cd "$w/term" && sha1sum -- .kinfolio-sync *.vcf "$w/term.dat") >"$w/after"
expect "and the book, the cards and the state are as they were" cmp -s "$w/before" "$w/after"
ksync "$w/term" "$w/term.dat"
expect "the next sync takes the change" summary_is "0 1 0 0 0 0 0"

# 5b. A state that cannot be trusted: newer, cut in half, a FIFO in its place. Each is refused with
# a line naming it, exit status 1, the book and every card as they were.
cp -r "$w/cards255" "$w/st"
ksync "$w/st" "$w/st.dat"
expect "the state is version 2, with keyed lines and an end" \
  eval 'head -n 1 "$w/st/.kinfolio-sync" | grep -qx "kinfolio sync state 2" &&
        tail -n 1 "$w/st/.kinfolio-sync" | grep -qx "end	pairs=255"'
cp "$w/st/.kinfolio-sync" "$w/good-state"
rm "$w/st/card-003.vcf"
state_case() { # state_case NAME WORDS: the state made by "$@" is refused
  local name=$1
  shift
  "$@"
  (cd "$w/st" && sha1sum -- *.vcf "$w/st.dat") >"$w/before"
  timeout 20 "$bin" --sync "$w/st" "/F$w/st.dat" >"$w/out" 2>"$w/err"
  rc=$?
  (cd "$w/st" && sha1sum -- *.vcf "$w/st.dat") >"$w/after"
  expect "a state $name: exit status 1, a line naming it and what to do" \
    eval '[ "$rc" = 1 ] && grep -q "^Kinfolio: the sync state $w/st/.kinfolio-sync .*move" "$w/err"'
  expect "a state $name: the book and the cards as they were" cmp -s "$w/before" "$w/after"
}
newer() { sed '1s/.*/kinfolio sync state 3/' "$w/good-state" >"$w/st/.kinfolio-sync"; }
cut_in_half() { head -c "$(($(wc -c <"$w/good-state") / 2))" "$w/good-state" >"$w/st/.kinfolio-sync"; }
fifo() { rm -f "$w/st/.kinfolio-sync" && mkfifo "$w/st/.kinfolio-sync"; }
state_case "of a newer version" newer
expect "which it says" grep -qF "newer Kinfolio (version 3)" "$w/err"
state_case "cut in half" cut_in_half
state_case "that is a FIFO" fifo
rm -f "$w/st/.kinfolio-sync"
cp "$w/good-state" "$w/st/.kinfolio-sync"
(cd "$w" && "$bin" --sync "$w/st" "/F./st.dat" >"$w/out" 2>"$w/err")
rc=$?
expect "the same book spelled ./st.dat: the deleted card removes its person" \
  summary_is "0 0 1 0 0 0 0"

# 6. The command line.
for words in "/F$book --sync" "--sync $w/held --bogus" "--sync $w/held --export=csv"; do
  # shellcheck disable=SC2086
  "$bin" $words >/dev/null 2>"$w/err"
  rc=$?
  expect "'$words' is refused with exit status 2" [ "$rc" = 2 ]
done
ksync "$w/missing" "$book"
expect "a folder that cannot be read: exit status 1 and a line" \
  eval '[ "$rc" = 1 ] && grep -qF "the folder $w/missing cannot be read" "$w/err"'

# 7. Nothing the sync removes is gone for good: removed cards and removed people go to the trash,
# from which a card brought back comes in again.
cp -r "$w/cards255" "$w/tr"
ksync "$w/tr" "$w/tr.dat"
cp "$w/tr/card-004.vcf" "$w/card-004.before"
rm "$w/tr/card-009.vcf"
ksync "$w/tr" "$w/tr.dat"
expect "a deleted card removes its person, who goes to the trash as a card" \
  eval 'summary_is "0 0 1 0 0 0 0" && ls "$w/tr/.kinfolio-trash/" | grep -q "card-009.vcf$"'
echo "remove|$("$dump_tool" "$w/tr.dat" | sed -n 's/^item \([0-9]*\) PersonAe|Given004|.*/\1/p')" |
  "$KINFOLIO_TOOLS/kinfolio_editbook" "$w/tr.dat" >/dev/null
ksync "$w/tr" "$w/tr.dat"
expect "a person deleted in the book: the card goes to the trash, byte for byte" \
  eval 'summary_is "0 0 0 0 0 1 0" && cmp -s "$w/card-004.before" "$w/tr/.kinfolio-trash/"*-card-004.vcf'
expect "no trash file lies in the folder itself" eval '[ -z "$(find "$w/tr" -maxdepth 1 -name "*card-004*")" ]'
mv "$w/tr/.kinfolio-trash/"*-card-004.vcf "$w/tr/card-004.vcf"
ksync "$w/tr" "$w/tr.dat"
expect "a card brought back from the trash comes into the book again" summary_is "1 0 0 0 0 0 0"

# 7b. A folder emptied (a broken vdirsyncer, a wrong DIR) empties nothing without --force-delete.
mkdir -p "$w/emptied"
cp "$w/tr/.kinfolio-sync" "$w/emptied/"
(cd "$w/tr" && find . -maxdepth 1 -name '*.vcf' -delete)
sha1sum "$w/tr.dat" "$w/tr/.kinfolio-sync" >"$w/before"
ksync "$w/tr" "$w/tr.dat"
expect "an emptied folder is refused with exit status 1 and a line naming --force-delete" \
  eval '[ "$rc" = 1 ] && grep -qF "run kinfolio --sync $w/tr --force-delete" "$w/err"'
expect "and the book and the state are as they were" eval 'sha1sum "$w/tr.dat" "$w/tr/.kinfolio-sync" | cmp -s - "$w/before"'
ksync "$w/tr" "$w/tr.dat" --force-delete
expect "with --force-delete the people go, each into the trash" \
  eval '[ "$rc" = 0 ] && [ "$(people "$w/tr.dat")" = 80 ] && [ "$(ls "$w/tr/.kinfolio-trash" | wc -l)" -ge 175 ]'

# 7c. A card rewritten (as khard writes: a new file renamed over the old) while the sync is about
# to replace it is left as that program wrote it, and the next sync takes its change.
cp -r "$w/cards255" "$w/race"
ksync "$w/race" "$w/race.dat"
id=$("$dump_tool" "$w/race.dat" | sed -n 's/^item \([0-9]*\) PersonAf|Given005|.*/\1/p')
echo "update|$id|PersonAf|Given005|6|6|1905|||0|555 1234||" |
  "$KINFOLIO_TOOLS/kinfolio_editbook" "$w/race.dat" >/dev/null
sh -c 'strace -qq -f -o /dev/null -e trace=renameat2 -e inject=renameat2:delay_enter=3000000:when=1 \
  "$1" --sync "$2" "/F$2.dat" >"$2.out" 2>"$2.err"; echo $? >"$2.rc"' sh "$bin" "$w/race" &
racer=$!
# Waits on the sync's new file itself, or the sync's end.
until [ -n "$(find "$w/race" -maxdepth 1 -name '.kinfolio-new-*')" ] || ! kill -0 "$racer" 2>/dev/null; do :; done
sed 's/^EMAIL:.*/EMAIL:new@example.org\r/' "$w/race/card-005.vcf" >"$w/race/.khard-tmp"
mv "$w/race/.khard-tmp" "$w/race/card-005.vcf"
wait
expect "the sync ends, its line naming the card rewritten meanwhile" \
  eval '[ "$(cat "$w/race.rc")" = 0 ] && grep -q "card-005.vcf not written: it changed while the sync ran" "$w/race.err"'
expect "the card is as khard left it" grep -q '^EMAIL:new@example.org' "$w/race/card-005.vcf"
ksync "$w/race" "$w/race.dat"
expect "the next sync writes the book's number into it, the new EMAIL kept" \
  eval 'summary_is "0 0 0 0 1 0 0" && grep -q "555 1234" "$w/race/card-005.vcf" && grep -q "^EMAIL:new@example.org" "$w/race/card-005.vcf"'

# 7d. A FIFO in a card's place is no card: it is left out at once, and the sync ends.
mkfifo "$w/race/zz-fifo.vcf"
timeout 20 "$bin" --sync "$w/race" "/F$w/race.dat" >"$w/out" 2>"$w/err"
rc=$?
expect "a FIFO named like a card is passed over without waiting" eval '[ "$rc" = 0 ]'
rm -f "$w/race/zz-fifo.vcf"

finish "sync of a folder: all checks passed"
