#!/usr/bin/env bash
# Keys as tmux sends them under the terminal types people run in it: keypad Enter and the keypad
# digits in keypad mode, Alt with a letter, the function keys. One key script runs under each TERM:
# keypad Enter chooses at a menu and moves to the next field with the text kept, keypad digits
# type a postcode, Alt-Q and Alt-X change nothing, F2 stores the person, and Esc alone still leaves
# the form at once (the time it takes is shown).

set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
make_work_dir
tmux_server keys

printf 'Lee|Ann|1|1|1990\nSmith|John|2|2|1970\n' | make_book "$WORK/book.dat"

# Milliseconds since the epoch.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Milliseconds from now until TEXT stands on row ROW of SESSION, polled every 5 ms; fails
# after 2 s.
ms_until_text() { # session text row
  local start i
  start=$(now_ms)
  for i in $(seq 400); do
    if row "$1" "$3" | grep -qF -- "$2"; then
      echo $(($(now_ms) - start))
      return 0
    fi
    sleep 0.005
  done
  return 1
}

for term in xterm-256color tmux-256color screen-256color screen linux; do
  if ! infocmp "$term" >/dev/null 2>&1; then
    echo "skip: no terminfo entry for $term"
    continue
  fi
  s=${term//[^a-z0-9]/_}
  mkdir -p "$WORK/$s"
  cp "$WORK/book.dat" "$WORK/$s/book.dat"
  start_in_pane "$s" "$WORK/$s" env "TERM=$term" LANG=C.UTF-8 "$BIN" /I "/F$WORK/$s/book.dat"
  if ! wait_for_text "$s" "002 Records" 2; then
    fail "$term: the interactive screen does not come up"
    screen_text "$s"
    cat "$WORK/$s/err"
    continue
  fi

  # Keypad Enter chooses at the main menu.
  send_keys "$s" Right KPEnter
  expect "$term: keypad Enter chooses FIND" wait_for_text "$s" "KEY: Last-Firstname" 2
  send_keys "$s" E
  wait_for_text "$s" "FIND - Find or update" 24

  # In the form: keypad Enter goes on to Firstname with Lastname kept; keypad digits are digits.
  send_keys "$s" Left A
  wait_for_text "$s" "F2-Add Record" 23
  send_keys "$s" -l Zed
  send_keys "$s" KPEnter
  send_keys "$s" -l Zoe
  expect "$term: keypad Enter moves to the next field, the text kept" \
    wait_for_text "$s" "Lastname:  Zed                    Firstname:  Zoe" 6
  send_keys "$s" Tab Tab Tab KP1 KP2 KP0 KP9
  expect "$term: keypad digits type digits into Postcode" wait_for_text "$s" "Postcode:  1209" 12

  # Alt-Q and Alt-X, each on its own, change nothing: the form, its text and the program stay.
  before=$(screen_text "$s")
  send_keys "$s" M-q
  send_keys "$s" M-x
  send_keys "$s" M-Q
  sleep 0.3
  expect "$term: Alt-Q and Alt-X leave the form as it was" [ "$(screen_text "$s")" = "$before" ]
  expect "$term: the program still runs after Alt-Q" [ ! -e "$WORK/$s/rc" ]
  send_keys "$s" -l 3
  expect "$term: typing goes on where it was" wait_for_text "$s" "Postcode:  12093" 12

  send_keys "$s" Tab Tab Tab 0 Tab 0 Tab 0
  sleep 0.2
  send_keys "$s" F2
  f2_ms=$(ms_until_text "$s" "003 Records" 2) || f2_ms=none
  expect "$term: F2 stores the person ($f2_ms ms)" [ "$f2_ms" != none ]

  # Esc alone leaves the form at once.
  expect "$term: the form is there again for the next person" \
    wait_for_text "$s" "Lastname:                         Firstname:" 6
  send_keys "$s" -l Yan
  wait_for_text "$s" "Lastname:  Yan" 6
  send_keys "$s" Escape
  if elapsed=$(ms_until_text "$s" "ADD - Add a new record" 24); then
    echo "$term: Esc left the form in $elapsed ms (F2, a key without the delay: $f2_ms ms)"
    expect "$term: Esc alone leaves the form within half a second ($elapsed ms)" [ "$elapsed" -lt 500 ]
  else
    fail "$term: Esc alone does not leave the form"
  fi
  send_keys "$s" Q
  expect "$term: QUIT ends with exit code 0" wait_for_end "$WORK/$s"
  expect "$term: exit code 0" exit_code_is "$WORK/$s" 0
  # Three people of 180 bytes behind the header: Yan was never stored.
  expect "$term: the book holds the three people" [ "$(stat -c %s "$WORK/$s/book.dat")" = 720 ]
  expect "$term: with the postcode typed on the keypad" \
    grep -qF "Zed|Zoe|||12093|" <("${KINFOLIO_TOOLS:?}/kinfolio_dumpbook" "$WORK/$s/book.dat")
done

finish "keys arrive as sent under every terminal type"
