#!/usr/bin/env bash
# Saves killed with SIGKILL at random moments (a fixed seed, 500 kills): after each kill the
# data file is the old book or the new one, byte for byte, never a mix and never missing; and
# when a kill left the new file of an unfinished save beside the book, the next interactive
# start removes it and loads the book that is there.
set -euo pipefail
. "$(dirname "$0")/lib/common.sh"
tool="$KINFOLIO_TOOLS/kinfolio_save_loop"
make_work_dir
work=$WORK
pid=
on_exit '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null'
cd "$work"

"$tool" books small.dat big.dat
cp small.dat KINFOLIO.DAT
RANDOM=20261222
kills=500
during_save=0
bad=0
for ((i = 1; i <= kills; i++)); do
  "$tool" save KINFOLIO.DAT &
  pid=$!
  sleep "0.0$(printf '%02d' $((RANDOM % 30 + 1)))"
  kill -KILL "$pid" 2>/dev/null || true
  status=0
  wait "$pid" 2>/dev/null || status=$?
  pid=
  require "kill $i: the saving loop is killed, not ended by itself (status $status)" \
    [ "$status" -eq 137 ]
  if cmp -s KINFOLIO.DAT small.dat; then
    expected="live 10 used 10"
  elif cmp -s KINFOLIO.DAT big.dat; then
    expected="live 200 used 230"
  else
    bad=$((bad + 1))
    fail "kill $i: the data file is neither book ($(stat -c %s KINFOLIO.DAT 2>/dev/null || echo missing) bytes)"
    cp small.dat KINFOLIO.DAT 2>/dev/null
    continue
  fi
  if compgen -G '.KINFOLIO.DAT.new-*' >/dev/null; then
    during_save=$((during_save + 1))
    loaded=$("$tool" load KINFOLIO.DAT)
    require "kill $i: the interactive start gave '$loaded', not '$expected'" \
      [ "$loaded" = "$expected" ]
    require "kill $i: the interactive start removes the new file" \
      eval '! compgen -G ".KINFOLIO.DAT.new-*" >/dev/null'
  fi
done
echo "kills: $kills; during a save (a new file was left): $during_save; files neither book: $bad"
expect "every kill left the old book or the new one" [ "$bad" -eq 0 ]
# The kills must really have met saves in progress, or the test shows nothing.
expect "at least $((kills / 10)) kills met a save in progress" [ "$during_save" -ge $((kills / 10)) ]
finish
