#!/usr/bin/env bash
# The interactive mode in a real terminal: a new book gets two people, one is found and deleted,
# and the data file holds exactly the other; the next run shows her; Ctrl-C and SIGHUP after a
# change save it; quitting an emptied book leaves no file; the terminal is given back each time.

set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
DUMP=${KINFOLIO_TOOLS:?}/kinfolio_dumpbook
make_work_dir
BOOK=$WORK/book.dat
tmux_server int
run=0

# Starts a new session running kinfolio /I on the book; the program's files go to $D.
start() {
  run=$((run + 1))
  S=run$run
  D=$WORK/$S
  start_in_pane "$S" "$D" "$BIN" /I "/F$BOOK"
}

keys() { send_keys "$S" "$@"; }
wait_for() { wait_for_text -v "$S" "$@"; }

# Waits up to 5 s for the program to end; then it must have exit code 0, the terminal's own
# settings back and the normal screen.
ended() {
  wait_for_end "$D" && exit_code_is "$D" 0 && terminal_settings_kept "$D" && normal_screen "$S" &&
    no_errors "$D"
}

no_indicator() { ! row "$S" 2 | grep -qF "KEY:"; }
dump() { "$DUMP" "$BOOK"; }
has() { dump | grep -qxF -- "$1"; }

# Types one person into the ADD form (which must be at Lastname) and stores it with F2.
add_person() { # last first postcode month day year
  keys "$1" Tab "$2" Tab Tab Tab "$3" Tab Tab Tab "$4" Tab "$5" Tab "$6" F2
}

# 1. A book that does not exist yet: two people added, one found and deleted.
start
expect "a new book starts empty" wait_for "000 Records" 2
keys a
expect "ADD shows the form keys" wait_for "F2-Add Record" 23
add_person Smith John 2000 7 3 1986
expect "the count rises to one" wait_for "001 Record " 2
add_person Lee Ann 3000 0 0 0
expect "the count rises to two" wait_for "002 Records" 2
keys Escape
expect "Esc goes back to the main menu" wait_for "ADD - Add a new record" 24
keys f
expect "FIND starts in name order" wait_for "KEY: Last-Firstname" 2
expect "FIND shows the first person by name" wait_for "Lastname:  Lee" 6
keys n
expect "NEXT shows the next person" wait_for "Lastname:  Smith" 6
keys d
expect "DELETE asks first" wait_for "Delete current record [y/n]?" 25
keys y
expect "the count drops to one" wait_for "001 Record " 2
expect "the other person is shown" wait_for "Lastname:  Lee" 6
keys e
expect "EXIT goes back to the main menu, FIND still highlighted" wait_for "FIND - Find or update" 24
expect "EXIT erases the indicator" no_indicator
keys q
expect "QUIT ends the run and gives the terminal back" ended
expect "the file holds the header and two slots" has "records 3"
expect "one person lives, one slot is free" has "header live 1 free 1 birthday-head 2 name-head 2"
expect "the freed slot is on the stack" has "free-stack 1"
expect "the remaining person's fields" has "item 2 Lee|Ann|||3000|||0/0/0|"
expect "she links to herself in both rings" has "links 2 birthday-next 2 birthday-prev 2 name-next 2 name-prev 2"
expect "the book is exactly 540 bytes" test "$(stat -c %s "$BOOK")" = 540

# 2. The next run shows her; quitting without a change does not write the file.
inode=$(stat -c %i "$BOOK")
sum=$(cksum <"$BOOK")
start
expect "the next run counts one record" wait_for "001 Record " 2
keys f
expect "the next run shows the remaining person" wait_for "Lastname:  Lee" 6
expect "with her first name" wait_for "Firstname:  Ann" 6
keys e q
expect "QUIT without a change" ended
expect "an unchanged book is not written" test "$(stat -c %i "$BOOK")" = "$inode" -a "$(cksum <"$BOOK")" = "$sum"

# 3. Ctrl-C after a change saves it.
start
wait_for "001 Record " 2 >/dev/null
keys a
add_person Moss Mo 4000 11 20 1967
expect "ADD before Ctrl-C" wait_for "002 Records" 2
keys C-c
expect "Ctrl-C ends the run and gives the terminal back" ended
expect "Ctrl-C saved the change" has "header live 2 free 0 birthday-head 2 name-head 2"
expect "the person added before Ctrl-C is stored in the freed slot" has "item 1 Moss|Mo|||4000|||20/11/1967|"

# 4. SIGHUP (a closed terminal window) after a change saves it.
start
wait_for "002 Records" 2 >/dev/null
keys a
add_person Young Yan 5000 1 5 1970
expect "ADD before SIGHUP" wait_for "003 Records" 2
kill -HUP "$(cat "$D/pid")"
expect "SIGHUP ends the run and gives the terminal back" ended
expect "SIGHUP saved the change" has "header live 3 free 0 birthday-head 2 name-head 2"
expect "the rings hold all three" has "name-ring 2 1 3"
expect "in birthday order too" has "birthday-ring 2 3 1"

# 5. Deleting everyone and quitting leaves no file.
start
wait_for "003 Records" 2 >/dev/null
keys f
wait_for "KEY: Last-Firstname" 2 >/dev/null
for who in Lee Moss Young; do
  wait_for "Lastname:  $who" 6 >/dev/null
  keys d
  wait_for "Delete current record" 25 >/dev/null
  keys y
done
expect "deleting the last person ends FIND" wait_for "000 Records" 2
expect "back at the main menu" wait_for "FIND - Find or update" 24
keys q
expect "QUIT on an emptied book" ended
expect "an emptied book leaves no file" test ! -e "$BOOK"
expect "no other file is left in the folder" test "$(ls "$WORK" | grep -cv '^run')" = 0

finish "all interactive checks passed"
