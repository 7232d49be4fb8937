# Helpers shared by the end-to-end scripts; sourced, never run on its own.
# Environment of every script: KINFOLIO_BIN (the program), KINFOLIO_SOURCE (the repo root) and
# KINFOLIO_TOOLS (the build's tests folder with the helper programs).

KF_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
failures=0
KF_SOCKET=
KF_EXIT_HOOKS=()

# --- Reporting.

# Counts a failed check and says which.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect WHAT COMMAND...: the command must succeed; says "ok" or fails.
expect() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

# check WHAT COMMAND...: like expect, but silent when the command succeeds.
check() {
  local what=$1
  shift
  "$@" || fail "$what"
}

# require WHAT COMMAND...: like check, but a failure ends the script at once (through finish), for
# a step that the checks after it build on.
require() {
  local what=$1
  shift
  "$@" || {
    fail "$what"
    finish
  }
}

# finish [PASSED [FAILED]]: exit 1 with "N FAILED" after failures, else 0 with PASSED (if any).
finish() {
  local passed=${1:-} failed=${2:-check(s) failed}
  if [ "$failures" -gt 0 ]; then
    echo "$failures $failed"
    exit 1
  fi
  [ -z "$passed" ] || echo "$passed"
  exit 0
}

# --- The work folder and what is undone at the end.

# on_exit COMMAND: evaluated when the script ends, before the work folder is removed.
on_exit() { KF_EXIT_HOOKS+=("$1"); }

# What is undone never changes the script's exit status, even under set -e.
kf_cleanup() {
  local hook
  [ -z "$KF_SOCKET" ] || tmux -L "$KF_SOCKET" kill-server 2>/dev/null || true
  for hook in "${KF_EXIT_HOOKS[@]}"; do eval "$hook" || true; done
  [ -z "${WORK:-}" ] || rm -rf "$WORK" || true
}

# Makes the temporary folder WORK, removed (with all on_exit work) when the script ends. It is made
# in /tmp whatever TMPDIR says: the program cuts a data file name to 79 characters, and the
# scripts name books by their full paths.
make_work_dir() {
  WORK=$(mktemp -d /tmp/kf.XXXXXXXX)
  trap kf_cleanup EXIT
}

# at_time SECONDS "YYYY-MM-DD HH:MM:SS" COMMAND...: COMMAND for at most SECONDS, with its
# clock starting at the given time (lib/at_time.sh).
at_time() { "$KF_LIB_DIR/at_time.sh" "$@"; }

# faked_clock "YYYY-MM-DD HH:MM:SS" COMMAND...: like at_time, but COMMAND replaces the script's
# process, without a time limit, so that the pid a pane notes is the program's own and takes
# its signals (lib/faked_clock.sh, which the shell command of a tmux pane can run as well).
KF_FAKED_CLOCK="$KF_LIB_DIR/faked_clock.sh"
faked_clock() { sh "$KF_FAKED_CLOCK" "$@"; }

# sanitized: the program under test is built with AddressSanitizer, which cannot start under an
# address space limit (ulimit -v) and whose leak check cannot run under ptrace (strace).
sanitized() { grep -qa __asan_init "${KINFOLIO_BIN:?}"; }

# untraced_leaks: turns the leak check off for the rest of a script that runs the program under
# strace; every other sanitizer check stays on.
untraced_leaks() { export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"; }

# make_book FILE: the book described on standard input (kinfolio_mkbook's format); exits on failure.
make_book() {
  "${KINFOLIO_TOOLS:?}/kinfolio_mkbook" "$1" || {
    echo "kinfolio_mkbook failed for $1"
    exit 1
  }
}

# have TOOL PACKAGE: installs a missing Debian package when running as root; false when the tool
# stays missing.
have() {
  local tool=$1 package=$2
  command -v "$tool" >/dev/null && return 0
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$package" >/dev/null 2>&1 ||
      { apt-get update -qq >/dev/null 2>&1 &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$package" >/dev/null 2>&1; } || true
  fi
  command -v "$tool" >/dev/null
}

# --- A tmux server of the script's own and its 80x25 sessions.

# tmux_server NAME: later tmx calls talk to the server on socket kf-NAME-<pid>, killed at the end.
tmux_server() { KF_SOCKET="kf-$1-$$"; }

# tmx ARGS...: tmux on the script's own server, without the user's configuration.
tmx() { tmux -L "${KF_SOCKET:?tmux_server was not called}" -f /dev/null "$@"; }

# start_session SESSION COMMAND: a new 80x25 session running the shell command COMMAND.
start_session() { tmx new-session -d -s "$1" -x 80 -y 25 "$2"; }

# start_in_pane SESSION DIR PROGRAM ARGS...: a new 80x25 session running PROGRAM under sh -c.
# DIR receives the terminal settings before and after (`stty -a`), the program's pid, its
# standard error and, last of all, its exit code (rc).
start_in_pane() {
  local session=$1 dir=$2 words
  shift 2
  mkdir -p "$dir"
  words=$(printf ' %q' "$dir" "$@")
  start_session "$session" "sh $(printf %q "$KF_LIB_DIR/pane.sh")$words"
}

send_keys() { tmx send-keys -t "$1" "${@:2}"; }
screen_text() { tmx capture-pane -p -t "$1"; }
screen_colours() { tmx capture-pane -p -e -t "$1"; }
# row SESSION N: row N (1-based) of the session's screen.
row() { screen_text "$1" | sed -n "${2}p"; }
# pane_format SESSION FORMAT: a tmux format of the session's pane, such as #{alternate_on}.
pane_format() { tmx display -p -t "$1" "$2"; }

# wait_for_text [-x] [-s SECONDS] [-v] SESSION TEXT [ROW]: waits (5 s unless told) until TEXT
# stands on the screen or on row ROW of it; -x: the whole row is TEXT; -v: shows the screen
# when it does not come.
wait_for_text() {
  local exact= seconds=5 verbose= i
  while :; do
    case ${1:-} in
      -x) exact=x; shift ;;
      -s) seconds=$2; shift 2 ;;
      -v) verbose=1; shift ;;
      *) break ;;
    esac
  done
  local session=$1 text=$2 line=${3:-}
  for i in $(seq $((seconds * 10))); do
    if [ -n "$line" ]; then
      row "$session" "$line" | grep -qF$exact -- "$text" && return 0
    else
      screen_text "$session" | grep -qF$exact -- "$text" && return 0
    fi
    sleep 0.1
  done
  if [ -n "$verbose" ]; then
    echo "--- screen of $session while waiting for '$text'${line:+ on row $line}:"
    screen_text "$session"
  fi
  return 1
}

# wait_for_end DIR [SECONDS]: waits (5 s unless told) until the program of start_in_pane ends.
wait_for_end() {
  local i
  for i in $(seq $((${2:-5} * 10))); do
    [ -s "$1/rc" ] && return 0
    sleep 0.1
  done
  return 1
}

# exit_code_is DIR CODE: the ended program's exit code.
exit_code_is() { [ "$(cat "$1/rc" 2>/dev/null)" = "$2" ]; }
# The terminal settings after the program are those before it.
terminal_settings_kept() { cmp -s "$1/before" "$1/after"; }
# The session shows the normal screen, not the alternate one.
normal_screen() { [ "$(pane_format "$1" '#{alternate_on}')" = 0 ]; }
# The program wrote nothing on standard error.
no_errors() { [ ! -s "$1/err" ]; }
