#!/usr/bin/env bash
# Names of every script come into the book readable: a vCard import and a CSV import of people of
# eleven scripts give their names in Latin letters (phonetic names first), each name so written
# one line on standard error; the interactive SEARCH finds Иван Петров as "ivan" and the report
# names him Ivan Petrov. The ICU module is loaded by an import that meets another script, and by
# nothing else: not by the report, the interactive mode, or an import of Latin letters with
# marks. Without a trusted module the import says why and stores "?".
set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
make_work_dir
now="2027-01-05 12:00:00"

# The program's run at $now with the book of the folder $1 (KINFOLIO); its output in $WORK/out
# and $WORK/err, the libraries it loaded in $WORK/loads.
run() {
  local book=$1
  shift
  mkdir -p "$book"
  rm -f "$WORK"/loads.*
  KINFOLIO=$book LD_DEBUG=files LD_DEBUG_OUTPUT=$WORK/loads at_time 30 "$now" "$BIN" "$@" \
    >"$WORK/out" 2>"$WORK/err"
  rc=$?
  cat "$WORK"/loads.* >"$WORK/loads" 2>/dev/null
}
loaded_icu() { grep -qE 'file=.*(kinfolio-icu\.so|libicu)' "$WORK/loads"; }
# The book's people as the CSV export gives them: last name, first name, birthday.
people() {
  KINFOLIO=$1 "$BIN" --export=csv | tail -n +2 | cut -d, -f1,2,8 | LC_ALL=C sort
}

cat >"$WORK/other.vcf" <<'EOF'
BEGIN:VCARD
VERSION:3.0
N:Петров;Иван;;;
FN:Иван Петров
BDAY:1980-01-07
END:VCARD
BEGIN:VCARD
VERSION:3.0
N:Παπαδόπουλος;Νίκος;;;
BDAY:1975-02-03
END:VCARD
BEGIN:VCARD
VERSION:3.0
N:李;明;;;
END:VCARD
BEGIN:VCARD
VERSION:3.0
N:李;华;;;
END:VCARD
BEGIN:VCARD
VERSION:3.0
N:山田;太郎;;;
X-PHONETIC-LAST-NAME:やまだ
X-PHONETIC-FIRST-NAME:たろう
END:VCARD
BEGIN:VCARD
VERSION:4.0
N:スズキ;ハナコ;;;
END:VCARD
BEGIN:VCARD
VERSION:3.0
N:김;민준;;;
END:VCARD
BEGIN:VCARD
VERSION:3.0
N:علي;محمد;;;
END:VCARD
BEGIN:VCARD
VERSION:3.0
N:כהן;דוד;;;
END:VCARD
EOF
cat >"$WORK/latin.vcf" <<'EOF'
BEGIN:VCARD
VERSION:3.0
N:Nguyễn;Thị Ánh;;;
END:VCARD
BEGIN:VCARD
VERSION:3.0
N:Żółkiewski;Łukasz;;;
END:VCARD
BEGIN:VCARD
VERSION:3.0
N:Işık;Şükrü;;;
END:VCARD
BEGIN:VCARD
VERSION:3.0
N:Ødegård;Þórunn;;;
END:VCARD
EOF
cat "$WORK/other.vcf" "$WORK/latin.vcf" >"$WORK/people.vcf"

latin=' written in Latin letters, stored as '
phonetic=' written in Latin letters from its phonetic name, stored as '
lacks=' has letters code page 437 lacks, stored as '
cat >"$WORK/lines" <<EOF
Kinfolio: Иван Петров: Last name${latin}"Petrov"
Kinfolio: Иван Петров: First name${latin}"Ivan"
Kinfolio: Νίκος Παπαδόπουλος: Last name${latin}"Papadópoulos"
Kinfolio: Νίκος Παπαδόπουλος: First name${latin}"Níkos"
Kinfolio: 明 李: Last name${latin}"Li"
Kinfolio: 明 李: First name${latin}"Míng"
Kinfolio: 华 李: Last name${latin}"Li"
Kinfolio: 华 李: First name${latin}"Huá"
Kinfolio: 太郎 山田: Last name${phonetic}"Yamada"
Kinfolio: 太郎 山田: First name${phonetic}"Tarou"
Kinfolio: ハナコ スズキ: Last name${latin}"Suzuki"
Kinfolio: ハナコ スズキ: First name${latin}"Hanako"
Kinfolio: 민준 김: Last name${latin}"Gim"
Kinfolio: 민준 김: First name${latin}"Minjun"
Kinfolio: محمد علي: Last name${latin}"Ly"
Kinfolio: محمد علي: First name${latin}"Mhmd"
Kinfolio: דוד כהן: Last name${latin}"Khn"
Kinfolio: דוד כהן: First name${latin}"Dwd"
Kinfolio: Thị Ánh Nguyễn: Last name${lacks}"Nguyên"
Kinfolio: Thị Ánh Nguyễn: First name${lacks}"Thi Anh"
Kinfolio: Łukasz Żółkiewski: Last name${lacks}"Zólkiewski"
Kinfolio: Łukasz Żółkiewski: First name${lacks}"Lukasz"
Kinfolio: Şükrü Işık: Last name${lacks}"Isik"
Kinfolio: Şükrü Işık: First name${lacks}"Sükrü"
Kinfolio: Þórunn Ødegård: Last name${lacks}"Odegård"
Kinfolio: Þórunn Ødegård: First name${lacks}"Thórunn"
EOF
cat >"$WORK/expected" <<'EOF'
Gim,Minjun,
Isik,Sükrü,
Khn,Dwd,
Li,Huá,
Li,Míng,
Ly,Mhmd,
Nguyên,Thi Anh,
Odegård,Thórunn,
Papadópoulos,Níkos,1975-02-03
Petrov,Ivan,1980-01-07
Suzuki,Hanako,
Yamada,Tarou,
Zólkiewski,Lukasz,
EOF

# 1. The vCard import.
book=$WORK/vcard
run "$book" --import=vcard "$WORK/people.vcf"
check "the vCard import succeeds (status $rc, $(cat "$WORK/err"))" test "$rc" -eq 0
check "it adds all 13 (got '$(cat "$WORK/out")')" \
  grep -qxF '13 added, 0 skipped, 13 cut, 0 not added' "$WORK/out"
check "each name written otherwise is one line ($(diff "$WORK/lines" "$WORK/err" | head -5))" \
  cmp -s "$WORK/lines" "$WORK/err"
people "$book" >"$WORK/got"
check "the book holds their readable names ($(diff "$WORK/expected" "$WORK/got" | head -5))" \
  cmp -s "$WORK/expected" "$WORK/got"
check "the import of other scripts loads the ICU module" loaded_icu

# 2. The report names Иван Петров as the book has him, and loads no ICU.
run "$book" /D7
check "the report shows Ivan Petrov (got '$(cat "$WORK/out")')" \
  grep -qxF "    Ivan Petrov, 7'th of January - 47 years." "$WORK/out"
check "the report loads no ICU" eval '! loaded_icu'
check "the report's loads were seen (LD_DEBUG)" grep -qE 'file=libc\.so\.6' "$WORK/loads"

# 3. An import of Latin letters with marks alone loads no ICU either.
run "$WORK/latin" --import=vcard "$WORK/latin.vcf"
check "the Latin import adds 4 (got '$(cat "$WORK/out")', $(cat "$WORK/err"))" \
  grep -qxF '4 added, 0 skipped, 4 cut, 0 not added' "$WORK/out"
check "an import of Latin letters loads no ICU" eval '! loaded_icu'

# 4. The CSV import of the same people, with Google's columns and its phonetic names.
cat >"$WORK/people.csv" <<'EOF'
First Name,Last Name,Phonetic First Name,Phonetic Last Name,Birthday
Иван,Петров,,,1980-01-07
Νίκος,Παπαδόπουλος,,,1975-02-03
明,李,,,
华,李,,,
太郎,山田,たろう,やまだ,
ハナコ,スズキ,,,
민준,김,,,
محمد,علي,,,
דוד,כהן,,,
Thị Ánh,Nguyễn,,,
Łukasz,Żółkiewski,,,
Şükrü,Işık,,,
Þórunn,Ødegård,,,
EOF
run "$WORK/csv" --import=csv "$WORK/people.csv"
check "the CSV import adds 13 (got '$(cat "$WORK/out")', $(head -3 "$WORK/err"))" \
  grep -qxF '13 added, 0 skipped, 13 cut, 0 not added' "$WORK/out"
check "the CSV import says the same lines ($(diff "$WORK/lines" "$WORK/err" | head -5))" \
  cmp -s "$WORK/lines" "$WORK/err"
check "the CSV import gives the same names" cmp -s "$WORK/expected" <(people "$WORK/csv")

# 5. The interactive SEARCH finds him as "ivan"; the interactive mode loads no ICU.
tmux_server scripts
D=$WORK/pane
start_in_pane run "$D" env TERM=tmux-256color "$BIN" /I "/F$book/KINFOLIO.DAT"
if wait_for_text -v run '013 Records' 2 >/dev/null; then
  send_keys run f
  wait_for_text -v run 'Lastname:' 6 >/dev/null
  send_keys run s f
  send_keys run -l ivan
  send_keys run F2
  check "SEARCH ivan finds Petrov" wait_for_text -v run 'Lastname:  Petrov' 6
  check "his first name Ivan" wait_for_text -v run 'Firstname:  Ivan' 6
  maps=$(cat "/proc/$(cat "$D/pid")/maps" 2>/dev/null)
  check "the interactive mode loads no ICU" eval '! grep -qE "kinfolio-icu|libicu" <<<"$maps"'
  check "(its maps were read)" grep -qF kinfolio-curses <<<"$maps"
  send_keys run e q
  check "the interactive mode ends cleanly" eval 'wait_for_end "$D" && exit_code_is "$D" 0'
else
  fail "the interactive mode shows the book of 13"
fi

# 6. A copy of the program whose ICU module others may change imports without it, and says so.
if [ "$(id -u)" -eq 0 ]; then
  module_dir=$(cd "$(dirname "$BIN")/.." && ls -d lib/*/kinfolio 2>/dev/null || echo lib/kinfolio)
  copy=$WORK/open
  mkdir -p "$copy/bin" "$copy/$module_dir"
  cp "$BIN" "$copy/bin/kinfolio"
  cp "$(dirname "$BIN")/../$module_dir/kinfolio-icu.so" "$copy/$module_dir/"
  chmod 0755 "$copy" "$copy/bin" "$copy/$module_dir" "$copy/$module_dir/.." "$copy/$module_dir/../.."
  chmod 0666 "$copy/$module_dir/kinfolio-icu.so"
  mkdir -p "$WORK/open.book"
  KINFOLIO=$WORK/open.book at_time 30 "$now" "$copy/bin/kinfolio" --import=vcard "$WORK/people.vcf" \
    >"$WORK/out" 2>"$WORK/err"
  # 李华 is 李明 then: both "? ?".
  check "without its trusted module the import still adds 11 (got '$(cat "$WORK/out")')" \
    grep -qxF '11 added, 2 skipped, 11 cut, 0 not added' "$WORK/out"
  check "and says why, once ($(tail -1 "$WORK/err"))" grep -qxF \
    "Kinfolio: the ICU module $copy/$module_dir/kinfolio-icu.so is not loaded: $copy/$module_dir/kinfolio-icu.so may be changed by others than root and the program's owner; the letters of other scripts are stored as \"?\"" \
    "$WORK/err"
  check "Иван Петров is ???? ??????" eval 'people "$WORK/open.book" | grep -qxF "??????,????,1980-01-07"'
fi

# 7. A sync of a folder of those cards: the book takes the names in Latin letters, the cards keep
# theirs. A second sync writes nothing; a phone number changed in the book changes only the TEL
# of Иван Петров's card, his N and FN stay as they were; a state whose cards were fitted by
# another mapping of the letters is fitted anew, and a name that now comes out otherwise reaches
# the book.
mkdir -p "$WORK/vdir"
awk -v dir="$WORK/vdir" '/^BEGIN:VCARD/ { n++; file = sprintf("%s/card-%02d.vcf", dir, n) }
  { print > file }' "$WORK/people.vcf"
sb=$WORK/synced
run "$sb" --sync "$WORK/vdir"
check "a first sync takes the 13 people of the cards (got '$(cat "$WORK/out")')" \
  grep -q '^13 added to the book, 0 changed in the book' "$WORK/out"
check "the book holds their names in Latin letters" eval 'people "$sb" | cmp -s - "$WORK/expected"'
(cd "$WORK/vdir" && stat -c '%n %i %Y %s' -- * .kinfolio-sync) >"$WORK/before"
run "$sb" --sync "$WORK/vdir"
(cd "$WORK/vdir" && stat -c '%n %i %Y %s' -- * .kinfolio-sync) >"$WORK/after"
check "a second sync changes nothing ($(cat "$WORK/out"))" \
  eval 'grep -q "^0 added to the book, 0 changed in the book, 0 removed from the book, 0 added to the folder, 0 changed" "$WORK/out" && cmp -s "$WORK/before" "$WORK/after"'
ivan=$(grep -l '^N:Петров;Иван' "$WORK/vdir"/*.vcf)
slot=$("$KINFOLIO_TOOLS/kinfolio_dumpbook" "$sb/KINFOLIO.DAT" | sed -n 's/^item \([0-9]*\) Petrov|Ivan|.*/\1/p')
echo "update|$slot|Petrov|Ivan|7|1|1980|||0|555 0107||" |
  "${KINFOLIO_TOOLS:?}/kinfolio_editbook" "$sb/KINFOLIO.DAT" >"$WORK/edit" || cat "$WORK/edit"
run "$sb" --sync "$WORK/vdir"
check "a phone changed in the book changes his card ($(cat "$WORK/out"))" \
  grep -q ' 1 changed in the folder' "$WORK/out"
check "which gains the TEL and keeps its N and FN byte for byte" \
  eval 'grep -qx "TEL;TYPE=home:555 0107" "$ivan" && grep -qx "N:Петров;Иван;;;" "$ivan" && grep -qx "FN:Иван Петров" "$ivan"'
# The state as a run without the module left it: his names as "?", another mapping.
sed -i -e 's/^letters\tmapping=.*/letters\tmapping=0/' \
  -e '/file=card-01.vcf/s/\.last-name=Petrov/.last-name=??????/g' "$WORK/vdir/.kinfolio-sync"
echo "update|$slot|??????|Ivan|7|1|1980|||0|555 0107||" |
  "${KINFOLIO_TOOLS:?}/kinfolio_editbook" "$sb/KINFOLIO.DAT" >"$WORK/edit" || cat "$WORK/edit"
run "$sb" --sync "$WORK/vdir"
check "under a new mapping the card is fitted anew and his name reaches the book ($(cat "$WORK/out"))" \
  eval 'grep -q "^0 added to the book, 1 changed in the book, 0 removed from the book, 0 added to the folder, 0 changed" "$WORK/out" && people "$sb" | grep -qx "Petrov,Ivan,1980-01-07"'
check "and the card is as it was" grep -qx "N:Петров;Иван;;;" "$ivan"

finish "all checks of other scripts passed"
