#!/usr/bin/env bash
# The report's pause in a real terminal (tmux, 80x25): before the 20th and the 40th line the
# prompt waits for Enter, ignoring other keys, and the next line overwrites it. Without a
# terminal there is no prompt and no wait.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
bin=${KINFOLIO_BIN:?}
make_work_dir
tmp=$WORK
tmux_server pause
unset NO_COLOR KINFOLIO

# 45 people between 5 and 11 March, in the ring in the order of their numbers.
for i in $(seq 1 45); do
  printf 'Person%02d|N|%d|3|%d\n' "$i" $((5 + (i - 1) / 7)) $((1950 + i))
done | make_book "$tmp/book.dat"
line_of() { # the report line of person $1
  local i=$1
  printf "    N Person%02d, %d'th of March - %d years." "$i" $((5 + (i - 1) / 7)) $((2026 - 1950 - i))
}
prompt="[ Press Enter to continue ]"
heading="Scanning from the 4'th of March forward 7 days..."

# Without a terminal: every line at once, no prompt, no wait.
at_time 10 '2026-03-04 12:00:00' "$bin" "/F$tmp/book.dat" </dev/null >"$tmp/out" 2>"$tmp/err"
[ $? = 0 ] || fail "without a terminal: the run did not end by itself with exit code 0"
{
  echo
  echo "$heading"
  for i in $(seq 1 45); do line_of "$i"; echo; done
  echo "45 birthdays found."
  echo
} >"$tmp/expected"
diff -u "$tmp/expected" "$tmp/out" || fail "without a terminal: output differs"
grep -q "Press Enter" "$tmp/out" && fail "without a terminal: a prompt was written"

# In tmux.
cat >"$tmp/run.sh" <<SCRIPT
sh '$KF_LIB_DIR/at_time.sh' 600 '2026-03-04 12:00:00' '$bin' '/F$tmp/book.dat'
echo "EXIT-\$?"
sleep 300
SCRIPT
start_session pause "sh $tmp/run.sh"

history_text() { tmx capture-pane -p -t pause -S -; }
# wait_for TEXT: up to 10 s until a screen row is exactly TEXT; the rest of the run builds on it.
wait_for() { require "the screen shows '$1'" wait_for_text -v -x -s 10 pause "$1"; }
# last_row: the last non-blank row of the screen.
last_row() { screen_text pause | sed '/^$/d' | tail -n 1; }

wait_for "$prompt"
{
  echo
  echo "$heading"
  for i in $(seq 1 19); do line_of "$i"; echo; done
  echo "$prompt"
} >"$tmp/first"
diff -u "$tmp/first" <(screen_text pause | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}') || fail "first screenful differs"
screen_colours pause | grep -F "$prompt" | grep -q $'\e\[32m' || fail "the prompt is not green"

# Other keys are ignored, Ctrl-Z and Ctrl-\ among them; the prompt stays until Enter.
send_keys pause x y Space Escape C-z 'C-\'
sleep 0.5
[ "$(last_row)" = "$prompt" ] || fail "a key other than Enter ended the pause: $(last_row)"
send_keys pause Enter
wait_for "$(line_of 39)"
wait_for "$prompt"
[ "$(last_row)" = "$prompt" ] || fail "second pause: last row is $(last_row)"
history_text | grep -qxF "$(line_of 20)" || fail "the 20th line did not overwrite the prompt cleanly"
history_text | grep -qF "EXIT-" && fail "the program ended during the second pause"
send_keys pause Enter
wait_for "EXIT-0"

# The whole run as the terminal kept it: each line once, the prompts overwritten.
history_text | sed -n "/^$heading\$/,/^EXIT-/p" >"$tmp/history"
{
  echo "$heading"
  for i in $(seq 1 45); do line_of "$i"; echo; done
  echo "45 birthdays found."
  echo
  echo "EXIT-0"
} >"$tmp/expected"
diff -u "$tmp/expected" "$tmp/history" || fail "the terminal's history differs"

finish "reminder pause: all checks passed" "pause check(s) failed"
