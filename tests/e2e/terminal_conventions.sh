#!/usr/bin/env bash
# Kinfolio follows the conventions of the terminal it runs in: the interactive mode looks right
# and answers its keys with TERM=xterm, linux and xterm-256color and in the C locale (frames and
# arrows in ASCII), NO_COLOR turns the reminder's colours off, and a window made smaller than
# 80x24 shows a notice and gets the screen back, book intact, when it is made large again.

set -u
export LC_ALL=C.UTF-8 # the tmux server and the checks below count characters, not bytes
unset NO_COLOR KINFOLIO

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
make_work_dir
tmux_server conventions

# Two people: the reports run on 5 March 2026, Lee's birthday; Smith's is weeks away.
report_day='2026-03-05 12:00:00'
printf 'Lee|Ann|5|3|1990\nSmith|John|1|1|1970\n' | make_book "$WORK/book.dat"

# Starts session `name` running kinfolio with the given environment words and arguments in a
# copy of the book; the exit code goes to $WORK/name/rc.
start() {
  local name=$1 environment=$2
  shift 2
  mkdir -p "$WORK/$name"
  cp "$WORK/book.dat" "$WORK/$name/book.dat"
  # shellcheck disable=SC2086 # the environment is a list of words
  start_in_pane "$name" "$WORK/$name" env $environment "$BIN" "$@" "/F$WORK/$name/book.dat"
}

# Like start, with the program's clock starting at $report_day (at_time).
start_on_report_day() {
  local name=$1 environment=$2
  shift 2
  mkdir -p "$WORK/$name"
  cp "$WORK/book.dat" "$WORK/$name/book.dat"
  # shellcheck disable=SC2086 # the environment is a list of words
  start_in_pane "$name" "$WORK/$name" env $environment sh "$KF_LIB_DIR/at_time.sh" 20 "$report_day" \
    "$BIN" "$@" "/F$WORK/$name/book.dat"
}

# Waits up to 5 s until the program of the session has read COUNT more bytes than BEFORE
# (rchar of /proc/PID/io: the interactive mode reads nothing but its terminal while it waits).
bytes_read() { sed -n 's/^rchar: //p' "/proc/$(cat "$WORK/$1/pid")/io"; }
wait_for_read() {
  local session=$1 before=$2 count=$3 i
  for i in $(seq 50); do
    [ "$(bytes_read "$session")" -ge $((before + count)) ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to 5 s for the program of the session to end with exit code 0 (or the one given) and
# the terminal back.
ended() { wait_for_end "$WORK/$1" && exit_code_is "$WORK/$1" "${2:-0}" && normal_screen "$1"; }

not_shown() { ! screen_text "$1" | grep -qF -- "$2"; }
no_bytes_above_ascii() { ! screen_text "$1" | LC_ALL=C grep -q '[^ -~]'; }

# --- No terminal, or one of an unknown type: one line on standard error, exit code 1, and the
# data file is not even opened.
rc=0
timeout 10 env TERM=xterm "$BIN" /I "/F$WORK/none.dat" </dev/null >"$WORK/plain.out" 2>"$WORK/plain.err" || rc=$?
expect "without a terminal /I exits with 1 (got $rc)" [ "$rc" = 1 ]
expect "without a terminal one line on standard error" [ "$(wc -l <"$WORK/plain.err")" -eq 1 ]
expect "without a terminal nothing on standard output" [ ! -s "$WORK/plain.out" ]
expect "without a terminal no data file is made" [ ! -e "$WORK/none.dat" ]
start unknown "TERM=no-such-terminal LANG=C.UTF-8" /I
expect "an unknown TERM ends with exit code 1" ended unknown 1
expect "an unknown TERM is told in one line" [ "$(wc -l <"$WORK/unknown/err")" -eq 1 ]
expect "an unknown TERM leaves the data file alone" cmp -s "$WORK/book.dat" "$WORK/unknown/book.dat"

# --- The interactive mode under three terminal types, in a UTF-8 locale.
for term in xterm linux xterm-256color; do
  s=${term//[^a-z0-9]/_}
  start "$s" "TERM=$term LANG=C.UTF-8" /I
  if ! wait_for_text "$s" "002 Records" 2; then
    fail "$term: the interactive screen does not come up"
    screen_text "$s"
    cat "$WORK/$s/err"
    continue
  fi
  expect "$term: double frame with the title" \
    grep -qF "╔════ MERIDELLANTHORPE'S ADDRESS & BIRTHDAY REMINDER PROGRAM. [VER. 1.0] ══════╗" <(row "$s" 1)
  expect "$term: frame sides" grep -qx '║.*║' <(row "$s" 3)
  expect "$term: the main menu" grep -qF " ADD " <(row "$s" 23)
  # The menu answers the arrows and Enter, and FIND steps through the book.
  send_keys "$s" Right Enter
  expect "$term: Right and Enter choose FIND" wait_for_text "$s" "KEY: Last-Firstname" 2
  expect "$term: FIND shows the first person by name" wait_for_text "$s" "Lee" 6
  send_keys "$s" N
  expect "$term: NEXT shows the next person" wait_for_text "$s" "Smith" 6
  send_keys "$s" E
  expect "$term: EXIT goes back to the main menu, on FIND" wait_for_text "$s" "FIND - Find or update" 24
  if [ "$term" != linux ]; then
    # Function keys: tmux sends the xterm sequences, which the linux entry does not name.
    send_keys "$s" A
    expect "$term: ADD shows the form keys with the PC's arrows" wait_for_text "$s" "◄─┘-Next Field" 23
    expect "$term: arrows in the key help" grep -qF "↓-Next  ↑-Previous" <(row "$s" 23)
    send_keys "$s" Zed Tab Zoe Tab Tab Tab Tab Tab Tab 0 Tab 0 Tab 0 F2
    expect "$term: F2 stores the person typed" wait_for_text "$s" "003 Records" 2
    send_keys "$s" Escape
    expect "$term: Esc leaves ADD" wait_for_text "$s" "ADD - Add a new record" 24
  fi
  send_keys "$s" Q
  expect "$term: QUIT ends with exit code 0 and gives the terminal back" ended "$s"
  if [ "$term" = linux ]; then
    expect "$term: the book is unchanged" cmp -s "$WORK/book.dat" "$WORK/$s/book.dat"
  else
    expect "$term: the book holds three people" [ "$(stat -c %s "$WORK/$s/book.dat")" = 720 ]
  fi
done

# --- The C locale: frames and arrows in ASCII, nothing above ASCII on the screen.
for locale in "LANG=C" "LC_ALL=C"; do
  s=ascii_${locale%%=*}
  start "$s" "TERM=xterm LANG= LC_ALL= LC_CTYPE= $locale" /I
  if wait_for_text "$s" "002 Records" 2; then
    expect "$locale: frame corners and edges in ASCII" \
      grep -qF "+---- MERIDELLANTHORPE'S ADDRESS & BIRTHDAY REMINDER PROGRAM. [VER. 1.0] ------+" <(row "$s" 1)
    expect "$locale: frame sides in ASCII" grep -qx '|.*|' <(row "$s" 3)
    expect "$locale: inner frame in ASCII" grep -qF "| +--------------------------- Data Item Record" <(row "$s" 4)
    send_keys "$s" A
    expect "$locale: the Enter symbol in ASCII" wait_for_text "$s" "<-+-Next Field" 23
    expect "$locale: down and up arrows in ASCII" grep -qF "v-Next  ^-Previous" <(row "$s" 23)
    expect "$locale: left and right arrows in ASCII" grep -qF "<-Cursor Left    >-Cursor Right" <(row "$s" 24)
    expect "$locale: nothing but ASCII on the screen" no_bytes_above_ascii "$s"
    send_keys "$s" Escape
    wait_for_text "$s" "ADD - Add a new record" 24
    send_keys "$s" Q
    expect "$locale: QUIT ends with exit code 0" ended "$s"
  else
    fail "$locale: the interactive screen does not come up"
    screen_text "$s"
    cat "$WORK/$s/err"
  fi
done

# --- NO_COLOR: the reminder on a terminal is coloured unless NO_COLOR is set and not empty.
report_colours() { # session: the SGR colour sequences on the captured report
  screen_colours "$1" | grep -oE $'\e\\[[0-9;]*m' | grep -v $'^\e\\[0\\?m$' | sort -u
}
for case in coloured:"" empty:"NO_COLOR=" plain:"NO_COLOR=1"; do
  name=${case%%:*}
  s=report_$name
  start_on_report_day "$s" "TERM=xterm-256color ${case#*:}"
  if wait_for_text "$s" "1 birthday found."; then
    expect "report ($name): today's birthday" wait_for_text "$s" "    Ann Lee, Happy "
    colours=$(report_colours "$s")
    if [ "$name" = plain ]; then
      expect "report ($name): no colours" [ -z "$colours" ]
    else
      expect "report ($name): in colours" [ -n "$colours" ]
    fi
    expect "report ($name): exit code 0" ended "$s"
  else
    fail "report ($name): no summary line"
    screen_text "$s"
    cat "$WORK/$s/err"
  fi
done

# --- Resizing below 80x24 shows the notice and keys typed behind it are dropped; at 80x24 the
# screen runs with row 24 in place of row 25 while that is blank; back at 80x25 the screen and the
# book are there.
s=resize
start "$s" "TERM=xterm-256color LANG=C.UTF-8" /I
if wait_for_text "$s" "002 Records" 2; then
  send_keys "$s" F N
  wait_for_text "$s" "Smith" 6
  tmx resize-window -t "$s" -x 60 -y 20
  expect "a 60x20 window shows the notice" wait_for_text "$s" "Kinfolio needs a terminal of at least 80x24"
  tmx resize-window -t "$s" -x 79 -y 24
  expect "one column short still shows the notice" \
    wait_for_text "$s" "Kinfolio needs a terminal of at least 80x24; this one is 79x24."
  # NEXT and EXIT typed behind the notice would show Lee and leave FIND.
  before=$(bytes_read "$s")
  send_keys "$s" N
  send_keys "$s" E
  expect "the keys typed behind the notice are read" wait_for_read "$s" "$before" 2
  tmx resize-window -t "$s" -x 80 -y 24
  expect "at 80x24 the frame is back" \
    wait_for_text "$s" "╔════ MERIDELLANTHORPE'S ADDRESS & BIRTHDAY REMINDER PROGRAM. [VER. 1.0] ══════╗" 1
  expect "at 80x24 the find menu is on row 23" grep -qF "NEXT" <(row "$s" 23)
  expect "at 80x24 row 24 shows the menu description" grep -qF "NEXT - " <(row "$s" 24)
  expect "keys typed behind the notice were dropped" grep -qF "Smith" <(row "$s" 6)
  tmx resize-window -t "$s" -x 80 -y 25
  expect "at 80x25 again the frame is back" \
    wait_for_text "$s" "╔════ MERIDELLANTHORPE'S ADDRESS & BIRTHDAY REMINDER PROGRAM. [VER. 1.0] ══════╗" 1
  expect "the person shown is still there" grep -qF "Smith" <(row "$s" 6)
  expect "the find menu is still there" grep -qF "NEXT" <(row "$s" 23)
  expect "the notice is gone" not_shown "$s" "needs a terminal"
  send_keys "$s" N
  expect "the keys still work after the resize" wait_for_text "$s" "Lee" 6
  send_keys "$s" E Q
  expect "QUIT after the resize ends with exit code 0" ended "$s"
  expect "the book is intact after the resize" cmp -s "$WORK/book.dat" "$WORK/$s/book.dat"
else
  fail "resize: the interactive screen does not come up"
fi

finish "all terminal conventions hold"
