#!/usr/bin/env bash
# The screen terminal end to end: the drawing demo runs in tmux at 80x25; the screen it shows,
# the keys it reads and the terminal it gives back are checked, on a 16-colour UTF-8 terminal,
# an 8-colour ASCII one, after a resize, a signal and a crash, and without a terminal at all;
# and the line console's text, colours and pause keys.

set -u
export LC_ALL=C.UTF-8  # the checks below count characters, not bytes

DEMO="${KINFOLIO_TOOLS:?KINFOLIO_TOOLS must name the built tests folder}/kinfolio_draw_demo"
. "$(dirname "$0")/lib/common.sh"
make_work_dir
tmux_server renderer

# Starts a session `name` running the demo with the given TERM and locale; extra demo arguments.
start_demo() {
  local name="$1" term="$2" locale="$3"
  shift 3
  start_in_pane "$name" "$WORK/$name" env "TERM=$term" "LC_ALL=$locale" "$DEMO" "$WORK/$name/keys" "$@"
}

# The characters of a session's row from a column (1-based) on.
cells() {
  local line
  line="$(row "$1" "$2")"
  printf '%s' "${line:$(($3 - 1)):$4}"
}

# Waits up to 5 s for the demo of the session to have ended, with the exit code (0 unless told).
demo_ended() { wait_for_end "$WORK/$1" && exit_code_is "$WORK/$1" "${2:-0}"; }

terminal_given_back() {
  local name="$1" flag
  normal_screen "$name" || return 1
  for flag in icanon echo isig icrnl; do
    grep -qw -- "$flag" "$WORK/$name/before" || return 1
    grep -qw -- "$flag" "$WORK/$name/after" || return 1
  done
  terminal_settings_kept "$WORK/$name"
}

keys_are() { diff <(printf '%s\n' "${@:2}") "$WORK/$1/keys"; }
one_line() { [ "$(wc -l <"$1")" -eq 1 ]; }

wide_term=tmux-256color
infocmp "$wide_term" >/dev/null 2>&1 || wide_term=xterm-256color

# --- Not a terminal: one line on standard error, exit code 0, at once.
begin=$(date +%s%N)
timeout 5 "$DEMO" </dev/null >"$WORK/plain.out" 2>"$WORK/plain.err"
plain_rc=$?
elapsed_ms=$((($(date +%s%N) - begin) / 1000000))
expect "without a terminal the demo exits 0" [ "$plain_rc" = 0 ]
expect "without a terminal one line on standard error" one_line "$WORK/plain.err"
expect "without a terminal nothing on standard output" [ ! -s "$WORK/plain.out" ]
expect "without a terminal it ends at once (${elapsed_ms} ms)" [ "$elapsed_ms" -lt 2000 ]

# --- A 16-colour UTF-8 terminal: frame, title, colours, keys, terminal given back.
start_demo wide "$wide_term" C.UTF-8
if wait_for_text wide "Renderer check"; then
  expect "top left corner" [ "$(cells wide 5 1 12)" = "          ╔═" ]
  expect "top right corner" [ "$(cells wide 5 69 2)" = "═╗" ]
  expect "bottom corners" [ "$(row wide 16)" = "          ╚$(printf '═%.0s' $(seq 58))╝" ]
  expect "title in the top frame row" grep -qF "═ Renderer check ═" <(row wide 5)
  expect "frame sides" [ "$(cells wide 6 11 1)$(cells wide 6 70 1)" = "║║" ]
  expect "arrows and blocks as Unicode" grep -qF "Arrows: ↑↓→←  Block: █▒" <(row wide 9)
  expect "yellow on blue as bright ANSI colours" \
    grep -qE $'\e\\[([0-9;]*;)?44m.*\e\\[93mYellow on blue' <(screen_colours wide)
  expect "black on light grey" grep -qE $'\e\\[30m\e\\[47mBlack on light grey' <(screen_colours wide)
  for key in Up Down Left Right Home End PageUp PageDown IC DC F1 F2 F10 Enter BSpace Escape Tab \
    C-a C-c a; do
    send_keys wide "$key"
    # An Esc with a key right behind it is Alt and that key.
    [ "$key" != Escape ] || sleep 0.2
  done
  send_keys wide -l "é"
  send_keys wide -l "€"
  send_keys wide q
  if demo_ended wide; then
    expect "keys arrive as PC pairs, é as its CP437 byte, € as an unnamed key" keys_are wide \
      "0 72" "0 80" "0 75" "0 77" "0 71" "0 79" "0 73" "0 81" "0 82" "0 83" "0 59" "0 60" \
      "0 68" "13 0" "8 0" "27 0" "9 0" "1 0" "3 0" "97 0" "130 0" "0 255" "113 0"
    expect "terminal given back after q" terminal_given_back wide
  else
    fail "demo did not end after q"
  fi
else
  fail "demo screen did not appear on $wide_term"
  screen_text wide
fi

# --- An 8-colour terminal in the C locale: ASCII frames, bold for bright, resize, SIGTERM.
start_demo narrow screen C
if wait_for_text narrow "Renderer check"; then
  expect "ASCII frame corners" [ "$(cells narrow 5 1 12)$(cells narrow 5 70 1)" = "          +-+" ]
  expect "ASCII frame bottom and side" [ "$(cells narrow 16 11 2)$(cells narrow 10 11 1)" = "+-|" ]
  expect "ASCII arrows" grep -qF "Arrows: ^v><" <(row narrow 9)
  expect "bright yellow as bold brown" \
    grep -qE $'\e\\[1m\e\\[33m(\e\\[44m)?Yellow on blue' <(screen_colours narrow)
  tmx resize-window -t narrow -x 70 -y 20
  expect "too small a terminal shows the notice" wait_for_text narrow \
    "Kinfolio needs a terminal of at least 80x24; this one is 70x20."
  tmx resize-window -t narrow -x 80 -y 25
  expect "the screen comes back after the resize" wait_for_text narrow "Renderer check"
  expect "nothing lost in the resize" grep -qF "Light red on blue." <(row narrow 7)
  kill -TERM "$(cat "$WORK/narrow/pid")"
  if demo_ended narrow; then
    expect "SIGTERM ends the key wait as an abort" keys_are narrow abort
    tmx resize-window -t narrow -x 80 -y 25
    expect "terminal given back after SIGTERM" terminal_given_back narrow
  else
    fail "demo did not end after SIGTERM"
  fi
else
  fail "demo screen did not appear on screen"
  screen_text narrow
fi

# --- SIGHUP: the wait ends, the demo ends.
start_demo hangup "$wide_term" C.UTF-8
if wait_for_text hangup "Renderer check"; then
  kill -HUP "$(cat "$WORK/hangup/pid")"
  if demo_ended hangup; then
    expect "SIGHUP ends the key wait" keys_are hangup abort
    expect "terminal given back after SIGHUP" terminal_given_back hangup
  else
    fail "demo did not end after SIGHUP"
  fi
else
  fail "demo screen did not appear for the hang-up case"
fi

# --- A crash (abort) while the terminal is taken: the terminal is still given back.
start_demo crash "$wide_term" C.UTF-8 crash
if wait_for_text crash "Renderer check"; then
  send_keys crash c
  if demo_ended crash 134; then
    expect "terminal given back after a crash" terminal_given_back crash
  else
    fail "demo did not die of SIGABRT: rc $(cat "$WORK/crash/rc" 2>/dev/null)"
  fi
else
  fail "demo screen did not appear for the crash case"
fi

# --- The line console: UTF-8 text, colours only on a terminal without NO_COLOR, raw pause keys.
timeout 5 "$DEMO" --line "$WORK/line.keys" </dev/null >"$WORK/line.out" 2>"$WORK/line.err"
expect "line output off a terminal is plain UTF-8" \
  [ "$(cat "$WORK/line.out")" = "Café ╔═╗" ]
expect "line errors go to standard error" [ "$(cat "$WORK/line.err")" = "On standard error: é" ]
expect "no pause off a terminal" [ "$(cat "$WORK/line.keys")" = "no pause" ]

start_line_demo() {  # name, extra environment
  # shellcheck disable=SC2086 # the environment is a list of words
  start_in_pane "$1" "$WORK/$1" env $2 "$DEMO" --line "$WORK/$1/keys"
}
start_line_demo line "TERM=$wide_term"
if wait_for_text line "Press Enter"; then
  expect "line colours as SGR on a terminal" \
    grep -qE $'\e\\[93m\e\\[44mCafé ╔═╗' <(screen_colours line)
  send_keys line x Enter
  if demo_ended line; then
    expect "pause keys are read raw: x, then Enter as 13" keys_are line 120 13
    expect "pause keys are not echoed" [ "$(row line 2)" = "Press Enter" ]
    expect "line errors on a terminal go to standard error" \
      [ "$(cat "$WORK/line/err")" = "On standard error: é" ]
    expect "terminal settings back after the pause" terminal_given_back line
  else
    fail "line demo did not end after Enter"
  fi
else
  fail "line demo did not show its prompt"
fi

start_line_demo nocolour "TERM=$wide_term NO_COLOR=1"
if wait_for_text nocolour "Press Enter"; then
  expect "NO_COLOR turns the line colours off" \
    grep -qxF "Café ╔═╗" <(screen_colours nocolour | sed -n 1p)
  kill -TERM "$(cat "$WORK/nocolour/pid")"
  if demo_ended nocolour; then
    expect "SIGTERM ends the pause as an abort" keys_are nocolour abort
    expect "terminal settings back after the aborted pause" terminal_given_back nocolour
  else
    fail "line demo did not end after SIGTERM"
  fi
else
  fail "line demo without colours did not show its prompt"
fi

# --- Terminal types that cannot be used: one line on standard error, terminal untouched.
for term in xyzzy dumb ""; do
  name="type${term:-none}"
  start_demo "$name" "$term" C.UTF-8
  if demo_ended "$name"; then
    expect "TERM='$term' is refused with one line" one_line "$WORK/$name/err"
    expect "TERM='$term' leaves the terminal as it was" terminal_given_back "$name"
  else
    fail "TERM='$term': demo did not end at once"
  fi
done

finish "all renderer checks passed"
