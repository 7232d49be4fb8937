#!/bin/sh
# at_time.sh SECONDS "YYYY-MM-DD HH:MM:SS" COMMAND...: runs COMMAND for at most SECONDS, with
# its clock starting at the given time, by preloading libfaketime. It may read the terminal.
#
# libfaketime makes a shared-memory file named after the process id, and a run that was killed
# leaves its file behind; a later process with the same id then stops at once with "File
# exists". Such a start is tried again (it gets another id). Standard error is shown after the
# run, so that the failed starts can be told apart.
set -u
limit=$1
when=$2
shift 2
library=
for candidate in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
  [ -f "$candidate" ] && library=$candidate && break
done
[ -n "$library" ] || { echo "at_time.sh: libfaketime is not installed" >&2; exit 125; }
errors=$(mktemp /tmp/kf-errors.XXXXXXXX) || exit 125
attempt=0
while :; do
  attempt=$((attempt + 1))
  timeout --foreground "$limit" env LD_PRELOAD="$library" FAKETIME="@$when" "$@" 2>"$errors"
  status=$?
  [ "$attempt" -lt 10 ] && grep -q '^libfaketime: .*File exists' "$errors" || break
done
cat "$errors" >&2
rm -f "$errors"
exit "$status"
