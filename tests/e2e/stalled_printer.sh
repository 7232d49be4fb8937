#!/usr/bin/env bash
# A print that stalls, through the real program in tmux: a printer that takes nothing
# (KINFOLIO_PRINTER='|sleep 300') and a spooler that reads the whole job but never exits. While
# the print waits, SIGTERM, SIGHUP or Ctrl-C ends the run within a second: exit code 0, the
# change made before the print saved, the terminal settings as before, the normal screen back.
set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO KINFOLIO_PRINTER

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
DUMP=${KINFOLIO_TOOLS:?}/kinfolio_dumpbook
make_work_dir
tmux_server stall

keys() { send_keys "$S" "$@"; }
wait_for() { wait_for_text -v -s 10 "$S" "$@"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# 254 people, enough pages (about 110 kB) to fill any pipe; one more is added before each print.
awk 'BEGIN { for (i = 1; i <= 254; i++) printf "Person%03d|Kim|%d|%d|1970|%d Long Street|Suburb\n", i, 1 + i % 28, 1 + i % 12, i }' |
  make_book "$WORK/book.dat"
printf '#!/bin/sh\ncat >/dev/null\nexec sleep 300\n' >"$WORK/spooler"
chmod +x "$WORK/spooler"

for printer in "takes-nothing:|sleep 300" "never-exits:|$WORK/spooler"; do
  for end in TERM HUP C-c; do
    S=${printer%%:*}-$end
    D=$WORK/$S
    mkdir -p "$D"
    cp "$WORK/book.dat" "$D/book.dat"
    start_in_pane "$S" "$D" env KINFOLIO_PRINTER="${printer#*:}" "$BIN" /I "/F$D/book.dat"
    wait_for "254 Records" 2 >/dev/null && keys a && wait_for "F2-Add Record" 23 >/dev/null &&
      keys Added Tab Kim Tab Tab Tab 1 Tab Tab Tab 0 Tab 0 Tab 0 F2 &&
      wait_for "255 Records" 2 >/dev/null && keys Escape &&
      wait_for "ADD - Add a new record" 24 >/dev/null && keys L &&
      wait_for "LASTNAME - Sort output by lastname." 24 >/dev/null && keys L &&
      wait_for "SCREEN - Send output to screen." 24 >/dev/null && keys P &&
      wait_for "F2-Accept Setup" 23 >/dev/null && keys F2 &&
      wait_for "Turn printer on & allign page." 25 >/dev/null && keys Y
    sleep 2
    spooler=$(pgrep -P "$(cat "$D/pid")")
    [ -z "$spooler" ] || on_exit "kill $spooler"
    expect "$S: the print is still waiting after 2 s" test ! -s "$D/rc" -a -n "$spooler"
    start=$(now_ms)
    if [ "$end" = C-c ]; then keys C-c; else kill -"$end" "$(cat "$D/pid")"; fi
    for i in $(seq 100); do [ -s "$D/rc" ] && break; sleep 0.02; done
    ms=$(($(now_ms) - start))
    echo "$S: the run ended $ms ms after the $end"
    expect "$S: ends within 1 s" test -s "$D/rc" -a "$ms" -le 1000
    expect "$S: exit code 0, no message" eval 'exit_code_is "$D" 0 && no_errors "$D"'
    expect "$S: the terminal settings are as before" terminal_settings_kept "$D"
    expect "$S: the normal screen is back" normal_screen "$S"
    expect "$S: the person added before the print is saved" \
      eval '"$DUMP" "$D/book.dat" | grep -q "^item 255 Added|Kim|"'
  done
done
finish "all stalled-printer checks passed"
