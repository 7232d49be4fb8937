#!/bin/sh
# faked_clock.sh "YYYY-MM-DD HH:MM:SS" COMMAND...: execs COMMAND with its clock starting at the
# given time, by preloading libfaketime. The process stays the same one throughout (sh, env, then
# COMMAND), so a pid noted before is COMMAND's.
when=$1
shift
for candidate in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
  [ -f "$candidate" ] && exec env LD_PRELOAD="$candidate" FAKETIME="@$when" "$@"
done
echo "faked_clock.sh: libfaketime is not installed" >&2
exit 125
