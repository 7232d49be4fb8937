#!/usr/bin/env bash
# LIST end to end in a real terminal: the printed listing reaches a file named by
# KINFOLIO_PRINTER byte for byte (no line ends in a blank, the page ends with a form feed); a printer that fails (/dev/full, a spooler that exits non-zero)
# shows "[003] - Printer is not responding" once and returns to the main menu with the book
# unchanged; and a screen listing held at the end of its first page uses next to no CPU time.

set -u
export LC_ALL=C.UTF-8 # the tmux server and the checks below count characters, not bytes
unset NO_COLOR KINFOLIO KINFOLIO_PRINTER

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
make_work_dir
tmux_server listing

printf '%s\n' 'Able|Ann|1|2|1961|St A|Sub A|1|11|21' 'Baker|Bea|3|4|1962|St B|Sub B|2|12|22' \
  'Cole|Cid|0|0|0|St C|Sub C|3|13|23' | make_book "$WORK/book.dat"
for n in $(seq 10 34); do echo "Name$n|First|1|1|1970"; done | make_book "$WORK/long.dat"

# Starts session `name` running kinfolio /I on a copy of `book` with KINFOLIO_PRINTER set to
# `printer`; its pid goes to $WORK/name/pid and its exit code to $WORK/name/rc.
start() {
  local name=$1 book=$2 printer=$3
  mkdir -p "$WORK/$name"
  cp "$WORK/$book" "$WORK/$name/book.dat"
  start_in_pane "$name" "$WORK/$name" env TERM=xterm-256color KINFOLIO_PRINTER="$printer" \
    "$BIN" /I "/F$WORK/$name/book.dat"
}

# Waits up to 5 s for the program of the session to end with exit code 0.
ended() { wait_for_end "$WORK/$1" && exit_code_is "$WORK/$1" 0; }

main_menu() { wait_for_text "$1" "ADD               FIND              LIST              QUIT" 23; }

# list_by_name SESSION KEY: starts LIST by name from the main menu and chooses the output with
# KEY (S the screen, P the printer).
list_by_name() {
  main_menu "$1" || return 1
  send_keys "$1" L
  wait_for_text "$1" "LASTNAME - Sort output by lastname." 24 || return 1
  send_keys "$1" L
  wait_for_text "$1" "SCREEN - Send output to screen." 24 || return 1
  send_keys "$1" "$2"
}

# Starts LIST by name to the printer and accepts the default setup.
print_by_name() {
  list_by_name "$1" P || return 1
  wait_for_text "$1" "F2-Accept Setup" 23 || return 1
  send_keys "$1" F2
  wait_for_text "$1" "Turn printer on & allign page." 25 || return 1
  send_keys "$1" Y
}

# --- The expected paper of the three people, defaults 66, 80, 4, 4, 0, 0.
cell() { printf '%-12s%-25.25s  ' "$1" "$2"; }
block_row() { # one row of blocks: for each person "last|first|street|suburb|post|home|work|birthday"
  local line label values person
  local labels=("LASTNAME:" "FIRSTNAME:" "STREET:" "SUBURB:" "POSTCODE:" "HOME PHONE:"
    "WORK PHONE:" "BIRTHDAY:")
  for line in 0 1 2 3 4 5 6 7; do
    for person in "$@"; do
      IFS='|' read -r -a values <<<"$person"
      cell "${labels[$line]}" "${values[$line]}"
    done
    printf '\r\n'
  done
  printf '\r\n'
}
empty() { local i; for i in $(seq "$1"); do printf '\r\n'; done; }
{
  empty 4
  printf ' %s\r\n' "[---> MERIDELLANTHORPE'S ADDRESS & BIRTHDAY REMINDER PROGRAM. [VER. 1.0] <---]"
  empty 1
  block_row 'Able|Ann|St A|Sub A|1|11|21|02-01-1961' 'Baker|Bea|St B|Sub B|2|12|22|04-03-1962'
  block_row 'Cole|Cid|St C|Sub C|3|13|23|Not Defined'
  empty 1
  printf '              %s\r\n' "[---> PAGE 1 - NAME SORTED ITEM LIST - PAGE 1 <---]"
  printf '\f'
} | sed 's/ *\r$/\r/' >"$WORK/expected"

# --- To a file: the pages arrive, the screen returns to the main menu.
s=file
start "$s" book.dat "$WORK/$s/paper"
print_by_name "$s"
expect "$s: the listing ends with Hit any key to continue" wait_for_text "$s" "Hit any key to continue" 25
send_keys "$s" x
expect "$s: back at the main menu" main_menu "$s"
expect "$s: the file holds the pages byte for byte" cmp -s "$WORK/expected" "$WORK/$s/paper"
expect "$s: the file is private" test "$(stat -c %a "$WORK/$s/paper")" = 600
send_keys "$s" Q
expect "$s: QUIT ends the program" ended "$s"
expect "$s: the book is unchanged" cmp -s "$WORK/book.dat" "$WORK/$s/book.dat"

# --- Printers that fail: 003 once, then the end of the listing and the main menu.
for case in "full:/dev/full" "false:|false"; do
  s=${case%%:*}
  start "$s" book.dat "${case#*:}"
  print_by_name "$s"
  expect "$s: the printer error is shown" \
    wait_for_text "$s" "Error: [003] - Printer is not responding, any key to continue." 25
  # One key answers the error: were it shown again, it would wait in place of "Hit any key".
  send_keys "$s" x
  expect "$s: then the listing ends without a second error" \
    wait_for_text "$s" "Hit any key to continue" 25
  send_keys "$s" x
  expect "$s: back at the main menu" main_menu "$s"
  expect "$s: the record count stands" wait_for_text "$s" "003 Records" 2
  send_keys "$s" Q
  expect "$s: QUIT ends the program" ended "$s"
  expect "$s: the book is unchanged" cmp -s "$WORK/book.dat" "$WORK/$s/book.dat"
done

# --- A held screen listing waits without using the CPU.
s=held
start "$s" long.dat ""
list_by_name "$s" S
expect "$s: the first page is held" wait_for_text "$s" " SPACE - continue  Esc - Exit" 25
pid=$(cat "$WORK/$s/pid")
expect "$s: the measured process is the program" grep -qx kinfolio "/proc/$pid/comm"
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(ticks)
sleep 5
after=$(ticks)
hz=$(getconf CLK_TCK)
cpu=$(awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { printf "%.3f", t / hz }')
echo "CPU time while held for 5 s: $cpu s"
expect "$s: under 0.05 s of CPU time while held" awk -v c="$cpu" 'BEGIN { exit !(c < 0.05) }'
send_keys "$s" Space
expect "$s: a space shows page 2" wait_for_text "$s" "Page:2" 2
expect "$s: with the last four people" wait_for_text "$s" "Name34" 6
send_keys "$s" x
expect "$s: back at the main menu" main_menu "$s"
send_keys "$s" Q
expect "$s: QUIT ends the program" ended "$s"

finish "all listing checks passed"
