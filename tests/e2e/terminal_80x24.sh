#!/usr/bin/env bash
# The size most terminal windows open at: on 80x24 the program runs, with the message line on the
# bottom row whenever it holds anything. One script (add a person after a refused form, delete
# one, list the book on the screen) runs at 80x24 and at 80x25: every message, question and
# prompt is on the bottom row, with the cursor where the answer goes, while it waits, and both
# runs leave the same book, byte for byte. A resize from 80x25 to 80x24 and back while a form is
# typed keeps the text.

set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
make_work_dir
tmux_server small

# 24 people, one more than a screen page holds, so the listing stops at its first page.
for i in $(seq -w 1 24); do echo "Person$i|Pat|$((10#$i))|3|1980"; done | make_book "$WORK/book.dat"

# start_at ROWS NAME: kinfolio on a copy of the book in an 80-column window of ROWS rows.
start_at() {
  local rows=$1 name=$2 words
  mkdir -p "$WORK/$name"
  cp "$WORK/book.dat" "$WORK/$name/book.dat"
  words=$(printf ' %q' "$WORK/$name" env TERM=xterm-256color LANG=C.UTF-8 "$BIN" /I "/F$WORK/$name/book.dat")
  tmx new-session -d -s "$name" -x 80 -y "$rows" "sh $(printf %q "$KF_LIB_DIR/pane.sh")$words"
}

# shown_on_bottom SESSION ROWS TEXT WHAT: TEXT comes on the bottom row, the cursor on that row.
shown_on_bottom() {
  local session=$1 rows=$2 text=$3 what=$4
  expect "$session: $what on row $rows" wait_for_text -v "$session" "$text" "$rows"
}

# cursor_on_bottom SESSION ROWS: the cursor comes on the bottom row (within 2 s: the screen is
# shown once before the beep that comes with a message, and with the cursor when the key is read).
cursor_on_bottom() {
  local i
  for i in $(seq 20); do
    [ "$(pane_format "$1" '#{cursor_flag} #{cursor_y}')" = "1 $(($2 - 1))" ] && return 0
    sleep 0.1
  done
  return 1
}

run_script() { # rows
  local rows=$1 s=at$1
  start_at "$rows" "$s"
  if ! wait_for_text "$s" "024 Records" 2; then
    fail "$s: the interactive screen does not come up"
    screen_text "$s"
    cat "$WORK/$s/err"
    return
  fi
  expect "$s: the menu description on row 24" wait_for_text "$s" "ADD - Add a new record" 24

  send_keys "$s" A
  wait_for_text "$s" "F2-Add Record" 23
  send_keys "$s" F2
  shown_on_bottom "$s" "$rows" \
    "Error: [007] - Lastname/Firstname fields must be supplied, any key to continue." "error 007"
  expect "$s: the cursor waits on the error's row" cursor_on_bottom "$s" "$rows"
  send_keys "$s" x
  expect "$s: the key help is back on row 24 after the error" \
    wait_for_text "$s" "Cursor Left" 24
  send_keys "$s" Zed Tab Zoe Tab Tab Tab 4000 Tab Tab Tab 7 Tab 3 Tab 1986 F2
  expect "$s: the person is stored" wait_for_text "$s" "025 Records" 2
  send_keys "$s" Escape
  wait_for_text "$s" "ADD - Add a new record" 24

  send_keys "$s" F
  wait_for_text "$s" "Person01" 6
  send_keys "$s" D
  shown_on_bottom "$s" "$rows" "Delete current record [y/n]?" "the delete question"
  expect "$s: the cursor waits after the question" cursor_on_bottom "$s" "$rows"
  send_keys "$s" y
  expect "$s: the person is deleted" wait_for_text "$s" "024 Records" 2
  expect "$s: the find menu description is back on row 24" \
    wait_for_text "$s" "DELETE - Delete the current record." 24
  send_keys "$s" E

  wait_for_text "$s" "FIND - Find or update" 24
  send_keys "$s" L
  wait_for_text "$s" "LASTNAME - Sort output by lastname." 24
  send_keys "$s" L
  wait_for_text "$s" "SCREEN - Send output to screen." 24
  send_keys "$s" S
  shown_on_bottom "$s" "$rows" " SPACE - continue  Esc - Exit" "the pager's hold at a full page"
  expect "$s: the first page is shown above it" wait_for_text "$s" "Person02" 3
  send_keys "$s" Space
  shown_on_bottom "$s" "$rows" "Hit any key to continue" "the listing's last prompt"
  expect "$s: the last page is shown above it" wait_for_text "$s" "Zed"
  send_keys "$s" x
  wait_for_text "$s" "LIST - List records" 24
  send_keys "$s" Q
  expect "$s: QUIT ends with exit code 0" wait_for_end "$WORK/$s"
  expect "$s: exit code 0" exit_code_is "$WORK/$s" 0
}

run_script 24
run_script 25
expect "80x24 and 80x25 leave the same book" cmp "$WORK/at24/book.dat" "$WORK/at25/book.dat"
differs() { ! cmp -s "$1" "$2"; }
expect "the book changed" differs "$WORK/book.dat" "$WORK/at24/book.dat"

# --- A resize from 80x25 to 80x24 and back while a form is typed keeps the text.
s=resize
start_at 25 "$s"
if wait_for_text "$s" "024 Records" 2; then
  send_keys "$s" A
  wait_for_text "$s" "F2-Add Record" 23
  send_keys "$s" Zed Tab Zo
  wait_for_text "$s" "Firstname:  Zo" 6
  tmx resize-window -t "$s" -x 80 -y 24
  sleep 0.3
  send_keys "$s" e
  expect "at 80x24 the form and its text are there" \
    wait_for_text "$s" "Lastname:  Zed                    Firstname:  Zoe" 6
  expect "at 80x24 the key help's lower row is on row 24" grep -qF "Cursor Left" <(row "$s" 24)
  tmx resize-window -t "$s" -x 80 -y 25
  sleep 0.3
  send_keys "$s" y
  expect "back at 80x25 the text is kept" wait_for_text "$s" "Firstname:  Zoey" 6
  expect "back at 80x25 the message line is row 25 again" [ -z "$(row "$s" 25 | tr -d ' ')" ]
  send_keys "$s" Tab Tab Tab Tab Tab Tab 0 Tab 0 Tab 0 F2
  expect "the person typed across the resizes is stored" wait_for_text "$s" "025 Records" 2
  send_keys "$s" Escape
  wait_for_text "$s" "ADD - Add a new record" 24
  send_keys "$s" Q
  expect "QUIT after the resizes ends with exit code 0" wait_for_end "$WORK/$s"
  expect "the person is in the book" \
    grep -qF "Zed|Zoey|" <("${KINFOLIO_TOOLS:?}/kinfolio_dumpbook" "$WORK/$s/book.dat")
else
  fail "resize: the interactive screen does not come up"
fi

# --- Behind the size notice typed keys are dropped, but Ctrl-C still ends the run and saves.
s=behind
start_at 24 "$s"
if wait_for_text "$s" "024 Records" 2; then
  send_keys "$s" A
  wait_for_text "$s" "F2-Add Record" 23
  send_keys "$s" Zed Tab Zoe Tab Tab Tab Tab Tab Tab 0 Tab 0 Tab 0 F2
  wait_for_text "$s" "025 Records" 2
  tmx resize-window -t "$s" -x 80 -y 23
  expect "80x23 shows the notice" \
    wait_for_text "$s" "Kinfolio needs a terminal of at least 80x24; this one is 80x23."
  send_keys "$s" Escape
  sleep 0.2
  send_keys "$s" Q
  sleep 0.3
  expect "Esc and QUIT behind the notice do not end the run" [ ! -e "$WORK/$s/rc" ]
  send_keys "$s" C-c
  expect "Ctrl-C behind the notice ends the run" wait_for_end "$WORK/$s"
  expect "with exit code 0" exit_code_is "$WORK/$s" 0
  expect "and the person added before it saved" \
    grep -qF "Zed|Zoe|" <("${KINFOLIO_TOOLS:?}/kinfolio_dumpbook" "$WORK/$s/book.dat")
else
  fail "behind: the interactive screen does not come up"
fi

finish "the screen runs at 80x24 with every message in sight"
