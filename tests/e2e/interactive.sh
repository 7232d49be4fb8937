#!/usr/bin/env bash
# The interactive mode in a real terminal: a new book gets two people, one is found and deleted,
# and the data file holds exactly the other; the next run shows her; Ctrl-C and SIGHUP after a
# change save it; quitting an emptied book leaves no file; the terminal is given back each time.

set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO

BIN=${KINFOLIO_BIN:?}
DUMP=${KINFOLIO_TOOLS:?}/kinfolio_dumpbook
WORK=$(mktemp -d)
BOOK=$WORK/book.dat
TMUX=(tmux -L "kf-int-$$" -f /dev/null)
failures=0
run=0

cleanup() {
  "${TMUX[@]}" kill-server 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

expect() { # description, then a command that must succeed
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

# Starts a new session running kinfolio /I on the book, under sh -c; around it the session notes
# the terminal settings before and after and the exit code, and the program's pid is kept.
cat >"$WORK/run.sh" <<'EOS'
#!/bin/sh
# run.sh FOLDER BIN BOOK
stty -g >"$1/stty.before"
sh -c 'echo $$ >"$1/pid"; exec "$2" /I "/F$3" 2>"$1/err"' sh "$1" "$2" "$3"
echo $? >"$1/rc"
stty -g >"$1/stty.after"
exec sleep 300
EOS
start() {
  run=$((run + 1))
  S=run$run
  D=$WORK/$S
  mkdir -p "$D"
  "${TMUX[@]}" new-session -d -s "$S" -x 80 -y 25 "sh $WORK/run.sh $D $BIN $BOOK"
}

keys() { "${TMUX[@]}" send-keys -t "$S" "$@"; }
screen() { "${TMUX[@]}" capture-pane -p -t "$S"; }
row() { screen | sed -n "${1}p"; }

# Waits up to 5 s for the text to appear on the screen (or on one row of it).
wait_for() {
  local i
  for i in $(seq 50); do
    if [ $# -eq 2 ]; then
      row "$2" | grep -qF -- "$1" && return 0
    else
      screen | grep -qF -- "$1" && return 0
    fi
    sleep 0.1
  done
  echo "--- screen of $S while waiting for '$1':"
  screen
  return 1
}

# Waits up to 5 s for the program to end; then it must have exit code 0, the terminal's own
# settings back and the normal screen.
ended() {
  local i
  for i in $(seq 50); do
    [ -s "$D/stty.after" ] && break
    sleep 0.1
  done
  [ -s "$D/stty.after" ] || return 1
  [ "$(cat "$D/rc")" = 0 ] &&
    cmp -s "$D/stty.before" "$D/stty.after" &&
    [ "$("${TMUX[@]}" display -p -t "$S" '#{alternate_on}')" = 0 ] &&
    [ ! -s "$D/err" ]
}

no_indicator() { ! row 2 | grep -qF "KEY:"; }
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

[ "$failures" -eq 0 ] || {
  echo "$failures check(s) failed"
  exit 1
}
echo "all interactive checks passed"
