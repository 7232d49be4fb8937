#!/usr/bin/env bash
# The exit status of every way the built program ends, in one table: 0 for a normal end (a
# report, also one that found nothing, --help, --version, QUIT, Ctrl-C or SIGTERM in the
# interactive mode, which save the book), 1 for a data file or setting error or a failed save,
# 2 for a refused command line, and 130 or 128 + n for Ctrl-C or a signal at the report's pause.
# Runs without a terminal read /dev/null; the others run in tmux (80x25).
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
bin=${KINFOLIO_BIN:?}
make_work_dir
tmux_server exit-status
unset KINFOLIO NO_COLOR KINFOLIO_PRINTER
export TERM=xterm-256color LC_ALL=C.UTF-8
mounted=
on_exit '[ -n "$mounted" ] && umount "$mounted" 2>/dev/null'
on_exit '[ -z "${locker:-}" ] || kill "$locker" 2>/dev/null'

printf 'Lee|Ann|5|3|1996\n' | make_book "$WORK/one.dat"
printf 'June|Jo|15|6|2000\n' | make_book "$WORK/june.dat"
# Birthdays on 6 March, the day after the report's (it runs on 5 March 2026): it pauses.
for i in $(seq 1 45); do printf 'P%02d|N|6|3|1990\n' "$i"; done | make_book "$WORK/many.dat"
printf 'A|a|1|1|1990\nB|b|2|1|1990\nC|c|3|1|1990\nD|d|4|1|1990\n' | make_book "$WORK/short.dat"
truncate -s 540 "$WORK/short.dat"
cp "$WORK/one.dat" "$WORK/damaged.dat"
printf '\x09' | dd of="$WORK/damaged.dat" bs=1 seek=$((180 + 176)) conv=notrunc status=none
mkdir "$WORK/folder.dat"

# --- The ways to end; each sets `status` (and `said`, what it showed about itself).

# line ARGS...: the program without a terminal on 5 March 2026.
line() {
  at_time 20 '2026-03-05 12:00:00' "$bin" "$@" </dev/null >"$WORK/out" 2>"$WORK/err"
  status=$?
  said=$(cat "$WORK/err" "$WORK/out" | grep -v '^ *$' | grep -v MERIDELLANTHORPE | head -n 1)
}

# In tmux, through start_in_pane: D is the run's folder, S its session.
n=0
pane() {
  n=$((n + 1))
  S=s$n
  D=$WORK/$S
  start_in_pane "$S" "$D" "$@"
}
# ended: waits for the run's end, sets status and said (the last words on the screen).
ended() {
  if wait_for_end "$D" 10; then status=$(cat "$D/rc"); else status="no end"; fi
  said=$(screen_text "$S" | grep -v '^ *$' | tail -n 1)
  cmp -s "$D/before" "$D/after" || said="$said (stty -a changed)"
}
main_menu() { wait_for_text -v -s 10 "$S" " Record" 2 >/dev/null; }

# interactive ENDING: /I on a copy of one.dat, ended by the menu's QUIT, Ctrl-C or SIGTERM.
interactive() {
  cp "$WORK/one.dat" "$WORK/i$n.dat"
  pane "$bin" /I "/F$WORK/i$n.dat"
  main_menu || { status="no menu"; return; }
  case $1 in
    quit) send_keys "$S" q ;;
    ctrl-c) send_keys "$S" C-c ;;
    TERM) kill -s TERM "$(cat "$D/pid")" ;;
  esac
  ended
}

# pause ENDING: the report of many.dat, ended at its first pause by Ctrl-C or a signal.
pause() {
  pane sh "$KF_FAKED_CLOCK" '2026-03-05 12:00:00' "$bin" "/F$WORK/many.dat"
  wait_for_text -v -s 10 "$S" "[ Press Enter to continue ]" >/dev/null || { status="no pause"; return; }
  case $1 in
    ctrl-c) send_keys "$S" C-c ;;
    *) kill -s "$1" "$(cat "$D/pid")" ;;
  esac
  ended
}

# locked: /I on a book that another run holds the lock of (flock, as an interactive run does).
locked() {
  cp "$WORK/one.dat" "$WORK/locked.dat"
  rm -f "$WORK/locker"
  # flock holds the lock while its command (whose pid is noted) runs.
  flock -x "$WORK/locked.dat" sh -c "echo \$\$ >$WORK/locker; exec sleep 60" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 50); do [ -s "$WORK/locker" ] && break; sleep 0.1; done
  locker=$(cat "$WORK/locker")
  pane "$bin" /I "/F$WORK/locked.dat"
  local box=
  wait_for_text -v -s 10 "$S" "Error: Kinfolio: [907]" 25 && box=$(row "$S" 25) && send_keys "$S" x
  ended
  said=${box:-$said}
  kill "$locker" 2>/dev/null
  locker=
}

# full_disk: /I adds a person, the disk fills up, QUIT's save fails with 901. The disk is a
# tmpfs of 64 KiB where one can be mounted (root); elsewhere a file size limit (ulimit -f 1)
# stands in for it, so that the save's write fails the same way.
full_disk() {
  local book limit=
  if [ "$(id -u)" -eq 0 ] && mkdir -p "$WORK/disk" &&
    mount -t tmpfs -o size=64k tmpfs "$WORK/disk" 2>/dev/null; then
    mounted=$WORK/disk
    echo "full disk: a tmpfs of 64 KiB, filled while the program runs"
  else
    limit=1
    echo "full disk: no tmpfs can be mounted here; a file size limit of 1 KiB stands in for it"
    mkdir -p "$WORK/disk"
  fi
  book=$WORK/disk/book.dat
  for i in $(seq 1 10); do printf 'P%02d|N|%d|4|1990\n' "$i" "$i"; done | make_book "$book"
  if [ -n "$limit" ]; then
    pane sh -c 'ulimit -f 1 && exec "$@"' sh "$bin" /I "/F$book"
  else
    pane "$bin" /I "/F$book"
  fi
  main_menu || { status="no menu"; return; }
  send_keys "$S" a
  wait_for_text -v -s 10 "$S" "F2-Add Record" 23 >/dev/null || { status="no form"; return; }
  send_keys "$S" Reliable Tab Rita Tab Tab Tab 4242 Tab Tab Tab 7 Tab 14 Tab 1990 F2
  wait_for_text -v -s 10 "$S" "011 Record" 2 >/dev/null || { status="not added"; return; }
  [ -n "$limit" ] || dd if=/dev/zero of="$WORK/disk/filler" bs=4k status=none 2>/dev/null
  send_keys "$S" Escape
  wait_for_text -s 10 "$S" "ADD - Add a new record" 24 >/dev/null
  send_keys "$S" q
  local box=
  wait_for_text -v -s 10 "$S" "Error: Kinfolio: [901]" 25 && box=$(row "$S" 25) && send_keys "$S" x
  ended
  said=${box:-$said}
}

# --- The table: ending, expected status, how it is brought about.
table=(
  "normal report|0|line /F$WORK/one.dat"
  "none found|0|line /F$WORK/june.dat"
  "800 missing file|1|line /F$WORK/missing.dat"
  "900 short file|1|line /F$WORK/short.dat"
  "904 a folder|1|line /F$WORK/folder.dat"
  "905 damaged file|1|line /F$WORK/damaged.dat"
  "906 no KINFOLIO|1|line"
  "907 book in use|1|locked"
  "/I without a terminal|1|line /I /F$WORK/one.dat"
  "803 usage|2|line /D0"
  "804 usage|2|line /X"
  "--help|0|line --help"
  "-h|0|line -h"
  "--version|0|line --version"
  "QUIT|0|interactive quit"
  "Ctrl-C in /I|0|interactive ctrl-c"
  "SIGTERM in /I|0|interactive TERM"
  "Ctrl-C at the pause|130|pause ctrl-c"
  "SIGTERM at the pause|143|pause TERM"
  "SIGHUP at the pause|129|pause HUP"
  "failed save, full disk|1|full_disk"
)
printf '%-24s %-8s %-8s %s\n' ending expected got "what it said"
for row in "${table[@]}"; do
  IFS='|' read -r what expected how <<<"$row"
  status= said=
  # shellcheck disable=SC2086 # `how` is a function and its words
  $how
  printf '%-24s %-8s %-8s %s\n' "$what" "$expected" "$status" "${said:0:60}"
  [ -n "$status" ] || status="none"
  [ "$status" = "$expected" ] || fail "$what: exit status $status, not $expected"
  case $said in *"stty -a changed"*) fail "$what: the terminal settings changed" ;; esac
done

finish "exit statuses: all $((${#table[@]})) endings as expected" "exit status check(s) failed"
