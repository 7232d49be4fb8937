#!/usr/bin/env bash
# The report on a real terminal (tmux, 80x25). Its colours keep the terminal's own background
# (SGR 49, never 40). At the pause, Ctrl-C ends the report with status 130 and an end signal with
# 128 + its number, the terminal given back (`stty -a` as before). In an interactive bash, a
# report stopped at the pause (SIGTSTP) and brought back with fg goes on at Enter, and the
# terminal is as before afterwards.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
bin=${KINFOLIO_BIN:?}
make_work_dir
tmux_server report-terminal
unset NO_COLOR KINFOLIO
export TERM=xterm-256color

# 45 people whose birthday is the day after the report's (no greetings, so no beeps): pauses
# before the 20th and the 40th line. Every report runs on 5 March 2026 (faked_clock).
report_day='2026-03-05 12:00:00'
for i in $(seq 1 45); do
  printf 'Person%02d|N|6|3|%d\n' "$i" $((1950 + i))
done | make_book "$WORK/book.dat"
prompt="[ Press Enter to continue ]"

wait_for() { wait_for_text -v -x -s 10 "$@"; }
# raw_mode SESSION PID: waits up to 5 s until the process PID runs again (the shell's readline
# has given up its own raw mode by then) and the pane's terminal is out of canonical mode.
raw_mode() {
  local tty i
  tty=$(tmx display -p -t "$1" '#{pane_tty}')
  for i in $(seq 50); do
    if [ "$(awk '{print $3}' "/proc/$2/stat")" != T ] && stty -F "$tty" -a | grep -qw -- -icanon; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# given_back DIR STATUS: the run of start_in_pane ended with STATUS, the terminal settings as
# before, nothing on standard error.
given_back() {
  wait_for_end "$1" 10 || { echo "the program did not end"; return 1; }
  exit_code_is "$1" "$2" || { echo "exit status $(cat "$1/rc"), not $2"; return 1; }
  diff "$1/before" "$1/after" || return 1
  no_errors "$1" || { echo "standard error: $(head -c 500 "$1/err")"; return 1; }
}

# --- The bytes sent to the terminal: the foreground colours on the default background.
D=$WORK/colours
mkdir -p "$D"
start_session colours "until [ -e $D/go ]; do sleep 0.05; done; sh $KF_LIB_DIR/pane.sh $D sh $KF_FAKED_CLOCK '$report_day' $bin /F$WORK/book.dat"
tmx pipe-pane -o -t colours "cat >$D/bytes"
touch "$D/go"
# Enter at the first pause goes on to the second, whose screen ends with Person39.
if wait_for colours "$prompt"; then
  send_keys colours Enter
  wait_for_text -v -s 10 colours "$(printf '    N Person39, ')" && wait_for colours "$prompt" &&
    send_keys colours Enter
fi
expect "colours: the report ends with status 0" given_back "$D" 0
sgr() { grep -aoE $'\e\\[[0-9;]*m' "$D/bytes" | sort -u | tr '\033' E | tr '\n' ' '; }
no_sgr_40() { ! grep -aqE $'\e\\[([0-9]*;)*40[;m]' "$D/bytes"; }
expect "colours: no SGR 40 in the report's bytes" no_sgr_40
# Heading magenta, lines cyan, prompt green, summary brown, and back to the defaults.
expect "colours: the report's colours are $(sgr)" \
  [ "$(sgr)" = "E[0;32;49m E[0;33;49m E[0;35;49m E[0;36;49m E[0m " ]
# Each colour is sent where it changes only: the heading, the lines, each prompt and the lines
# after it, the summary and the reset.
sgr_order() { grep -aoE $'\e\\[[0-9;]*m' "$D/bytes" | tr '\033' E | tr '\n' ' '; }
expect "colours: sent only where they change: $(sgr_order)" [ "$(sgr_order)" = \
  "E[0;35;49m E[0;36;49m E[0;32;49m E[0;36;49m E[0;32;49m E[0;36;49m E[0;33;49m E[0m " ]

# --- Ctrl-C and end signals at the pause.
for ending in C-c:130 INT:130 TERM:143 HUP:129; do
  how=${ending%%:*}
  D=$WORK/$how
  start_in_pane "$how" "$D" sh "$KF_FAKED_CLOCK" "$report_day" "$bin" "/F$WORK/book.dat"
  wait_for "$how" "$prompt" || continue
  case $how in
    C-c) send_keys "$how" C-c ;;
    *) kill -s "$how" "$(cat "$D/pid")" ;;
  esac
  expect "$how at the pause: status ${ending#*:}, terminal given back" given_back "$D" "${ending#*:}"
  expect "$how at the pause: the report stopped at the prompt" \
    sh -c "tmux -L $KF_SOCKET capture-pane -p -t $how | grep -c 'Person' | grep -qx 19"
done

# --- A job stopped at the pause in an interactive bash, then fg.
D=$WORK/job
mkdir -p "$D"
start_session job "env -i HOME=$D TERM=$TERM PATH=$PATH PS1='$ ' bash --norc --noprofile -i"
require "the shell's prompt" wait_for job '$'
send_keys job "stty -a >$D/before; sh -c 'echo \$\$ >$D/pid; exec \"\$0\" \"\$@\"' sh $KF_FAKED_CLOCK '$report_day' $bin /F$WORK/book.dat" Enter
if wait_for job "$prompt"; then
  kill -s TSTP "$(cat "$D/pid")"
  expect "SIGTSTP: the shell has the job stopped" wait_for_text -v job "Stopped"
  send_keys job "fg" Enter
  # The shell gives the job the terminal in its own (canonical) mode; the report takes it back
  # into its raw one once it runs again, and only then is Enter read as a key.
  expect "SIGTSTP and fg: the report takes the terminal back" raw_mode job "$(cat "$D/pid")"
  send_keys job Enter
  expect "SIGTSTP and fg: Enter goes on to the second pause" \
    wait_for_text -v -s 10 job "$(printf '    N Person39, ')"
  expect "SIGTSTP and fg: the second pause" wait_for job "$prompt"
  send_keys job Enter
  expect "SIGTSTP and fg: the report ends" wait_for_text -v -s 10 job "45 birthdays found."
  send_keys job "status=\$?; stty -a >$D/after; echo \"status \$status\"" Enter
  expect "SIGTSTP and fg: status 0" wait_for job "status 0"
  expect "SIGTSTP and fg: stty -a as before" diff "$D/before" "$D/after"
fi

finish "reminder terminal: all checks passed" "reminder terminal check(s) failed"
