#!/usr/bin/env bash
# Pastes into the interactive mode through tmux. Ten thousand characters pasted into the
# 20-character Lastname of ADD keep its first 20, ring the bell once for the whole paste (as
# tmux counts bells, and as bell bytes on the pane) and are read as fast as they come: Esc or
# Ctrl-C typed right after a paste acts within a second of it.
set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
DUMP=${KINFOLIO_TOOLS:?}/kinfolio_dumpbook
make_work_dir
BOOK=$WORK/book.dat
tmux_server paste

keys() { send_keys "$S" "$@"; }
wait_for() { wait_for_text -v "$S" "$@"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Pastes the 10 kB buffer into the session.
paste() { tmx paste-buffer -t "$S"; }
# Milliseconds from START_MS until TEXT stands on row ROW (or the program ended, with ROW "end").
ms_until() {
  local start=$1 text=$2 line=$3 i
  for i in $(seq 500); do
    if [ "$line" = end ]; then
      [ -s "$D/rc" ] && break
    else
      row "$S" "$line" | grep -qF -- "$text" && break
    fi
    sleep 0.02
  done
  echo $(($(now_ms) - start))
}
# The bells tmux saw in the session's window, and the bell bytes the program sent to it.
hooked_bells() { [ -f "$WORK/bells" ] && wc -l <"$WORK/bells" || echo 0; }
sent_bells() { tr -cd '\a' <"$D/pane" | wc -c; }
# bells_reach COUNT SENT_BEFORE HOOKED_BEFORE: waits up to 3 s until both counts have grown by
# COUNT (tmux writes the pane's bytes and runs the bell hook a little after it shows the screen).
bells_reach() {
  local i
  for i in $(seq 30); do
    [ $(($(sent_bells) - $2)) -ge "$1" ] && [ $(($(hooked_bells) - $3)) -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Starts kinfolio /I on the book in session $1 and opens ADD.
start_add() {
  S=$1
  D=$WORK/$S
  start_in_pane "$S" "$D" "$BIN" /I "/F$BOOK"
  tmx pipe-pane -o -t "$S" "cat >>'$D/pane'"
  wait_for "Records" 2 >/dev/null && keys a && wait_for "F2-Add Record" 23 >/dev/null
}

text="Mary-Ann O'Neil-Smith 42 "
: >"$WORK/paste"
while [ "$(stat -c %s "$WORK/paste")" -lt 10240 ]; do printf '%s' "$text" >>"$WORK/paste"; done
truncate -s 10240 "$WORK/paste"
first20=${text:0:20}

# 1. The paste keeps the field's 20 characters and rings once.
start_add one
tmx load-buffer "$WORK/paste"
tmx set -g monitor-bell on
tmx set -g bell-action any
tmx set-hook -g alert-bell "run-shell \"echo bell >>'$WORK/bells'\""
start=$(now_ms)
paste
ms=$(ms_until "$start" "Lastname:  $first20" 6)
echo "10 kB paste into Lastname shown in $ms ms"
expect "the paste fills Lastname to its 20 characters" wait_for "Lastname:  $first20" 6
expect "and no further" eval '[[ "$(row "$S" 6)" =~ "Lastname:  $first20"\ +"Firstname:" ]]'
# Once Ann, typed after the paste, is shown, every key of the paste has been handled.
keys Tab Ann
expect "the keys after the paste are read" wait_for "Firstname:  Ann" 6
bells_reach 1 0 0
expect "tmux saw one bell for the paste ($(hooked_bells))" test "$(hooked_bells)" -eq 1
expect "the program sent one bell byte ($(sent_bells))" test "$(sent_bells)" -eq 1
keys Tab Tab Tab 1 Tab Tab Tab 0 Tab 0 Tab 0 F2
expect "the person is stored" wait_for "001 Record " 2

# 2. Esc right after a paste leaves the form at once.
bells_before=$(hooked_bells)
sent_before=$(sent_bells)
start=$(now_ms)
paste
keys Escape
ms=$(ms_until "$start" "ADD - Add a new record" 24)
echo "Esc after a 10 kB paste left the form $ms ms after the paste"
expect "Esc after a paste leaves the form within 1 s ($ms ms)" test "$ms" -le 1000
# The menu is drawn after the paste's bell, if it rang: wait for it, then count.
bells_reach 1 "$sent_before" "$bells_before"
expect "at most one bell for the second paste" test $(($(hooked_bells) - bells_before)) -le 1
expect "at most one bell byte for the second paste" test $(($(sent_bells) - sent_before)) -le 1
keys q
expect "the run ends normally" wait_for_end "$D"
expect "with exit code 0 and the terminal given back" \
  eval 'exit_code_is "$D" 0 && terminal_settings_kept "$D" && no_errors "$D"'
expect "the stored Lastname is the field's 20 characters" \
  eval '"$DUMP" "$BOOK" | grep -qxF -- "item 1 $first20|Ann|||1|||0/0/0|"'

# 3. Ctrl-C right after a paste ends the run at once.
start_add three
start=$(now_ms)
paste
keys C-c
ms=$(ms_until "$start" "" end)
echo "Ctrl-C after a 10 kB paste ended the run $ms ms after the paste"
expect "Ctrl-C after a paste ends the run within 1 s ($ms ms)" test "$ms" -le 1000
expect "with exit code 0 and the terminal given back" \
  eval 'exit_code_is "$D" 0 && terminal_settings_kept "$D" && no_errors "$D"'
expect "the book still holds the one person" \
  eval '"$DUMP" "$BOOK" | grep -qxF "header live 1 free 0 birthday-head 1 name-head 1"'
finish "all paste checks passed"
