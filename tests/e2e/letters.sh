#!/usr/bin/env bash
# Letters beyond ASCII typed in a UTF-8 terminal: Müller, Jörg, Hélène and Élise are stored as
# their CP437 bytes and shown back; € rings the bell and is not stored; names are ordered and
# found by their base letters, with or without the accents.

set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
DUMP=${KINFOLIO_TOOLS:?}/kinfolio_dumpbook
make_work_dir
BOOK=$WORK/book.dat
tmux_server letters
run=0

# Starts a new session running kinfolio /I on the book, its output copied to $D/output.
start() {
  run=$((run + 1))
  S=run$run
  D=$WORK/$S
  start_in_pane "$S" "$D" env TERM=tmux-256color "$BIN" /I "/F$BOOK"
  tmx pipe-pane -o -t "$S" "cat >>$(printf %q "$D/output")"
}

keys() { send_keys "$S" "$@"; }
typed() { send_keys "$S" -l "$1"; }
wait_for() { wait_for_text -v "$S" "$@"; }
bells() { tr -cd '\a' <"$D/output" | wc -c; }
# Waits up to 2 s until the program's output holds N bells.
bells_reach() {
  local i
  for i in $(seq 20); do
    [ "$(bells)" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
ended() { wait_for_end "$D" && exit_code_is "$D" 0 && terminal_settings_kept "$D" && no_errors "$D"; }

# has LINE: the dump of the book holds LINE, whose \ooo escapes are the CP437 bytes.
has() {
  local line
  line=$(printf "$1")
  "$DUMP" "$BOOK" | LC_ALL=C grep -qxF -- "$line"
}

# Types one person into the ADD form (which must be at Lastname) and stores it with F2.
add_person() { # last first month day year
  typed "$1"
  keys Tab
  typed "$2"
  keys Tab Tab Tab 0 Tab Tab Tab "$3" Tab "$4" Tab "$5" F2
}

# 1. Typed names, stored as CP437 bytes; € refused with the bell.
start
wait_for "000 Records" 2 >/dev/null
keys a
wait_for "F2-Add Record" 23 >/dev/null
add_person "Müller" "Jörg" 3 2 1960
expect "Müller is added" wait_for "001 Record " 2
add_person "Fabre" "Hélène" 7 7 1971
add_person "Éluard" "Élise" 5 1 1980
add_person "Evans" "Ann" 0 0 0
add_person "Moss" "Mo" 0 0 0
expect "five people are added" wait_for "005 Records" 2
typed "Zo"
wait_for "Lastname:  Zo" 6 >/dev/null
before=$(bells)
typed "€"
expect "€ rings the bell" bells_reach $((before + 1))
typed "rn"
expect "€ is refused: the field shows Zorn" wait_for "Lastname:  Zorn " 6
expect "only once" test "$(bells)" = $((before + 1))
keys Tab
typed "Zoe"
keys Tab Tab Tab 0 Tab Tab Tab 0 Tab 0 Tab 0 F2
expect "Zorn is added" wait_for "006 Records" 2
keys Escape
wait_for "ADD - Add a new record" 24 >/dev/null

# 2. Shown back in name order, Éluard among the E.
keys f
expect "FIND starts with Éluard" wait_for "Lastname:  Éluard" 6
expect "her first name Élise" wait_for "Firstname:  Élise" 6
keys n
expect "then Evans" wait_for "Lastname:  Evans" 6
keys n
expect "then Fabre Hélène" wait_for "Firstname:  Hélène" 6
keys n n
expect "Müller after Moss" wait_for "Lastname:  Müller" 6
expect "his first name Jörg" wait_for "Firstname:  Jörg" 6

# 3. SEARCH with and without accents.
keys s l
typed "EL"
keys F2
expect "LASTNAME el finds Éluard" wait_for "Lastname:  Éluard" 6
keys s l
typed "mü"
keys F2
expect "LASTNAME mü finds Müller" wait_for "Lastname:  Müller" 6
keys s f
typed "helene"
keys F2
expect "FIRSTNAME helene finds Hélène" wait_for "Firstname:  Hélène" 6
keys s f
typed "jö"
keys F2
expect "FIRSTNAME jö finds Jörg" wait_for "Firstname:  Jörg" 6
keys e q
expect "QUIT saves the book" ended

# 4. The bytes of the data file.
expect "Müller Jörg as CP437 bytes" has 'item 1 M\201ller|J\224rg|||0|||2/3/1960|'
expect "Fabre Hélène as CP437 bytes" has 'item 2 Fabre|H\202l\212ne|||0|||7/7/1971|'
expect "Éluard Élise as CP437 bytes" has 'item 3 \220luard|\220lise|||0|||1/5/1980|'
expect "Zorn without the €" has 'item 6 Zorn|Zoe|||0|||0/0/0|'
expect "name order: Éluard, Evans, Fabre, Moss, Müller, Zorn" has 'name-ring 3 4 2 5 1 6'

# 5. The next run shows the stored letters again.
start
wait_for "006 Records" 2 >/dev/null
keys f
expect "the next run shows Éluard Élise" wait_for "Firstname:  Élise" 6
keys e q
expect "QUIT without a change" ended

finish "all letters checks passed"
