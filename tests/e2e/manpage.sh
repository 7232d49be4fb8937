#!/usr/bin/env bash
# The manual page kinfolio(1) renders without a warning in groff and mandoc, and names every
# message code that the program can show.
set -euo pipefail
. "$(dirname "$0")/lib/common.sh"
src=${KINFOLIO_SOURCE:?}
page="$src/man/kinfolio.1"
if have groff groff-base; then
  out=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed"
  if [ -n "$out" ]; then fail "groff warns:"; echo "$out"; fi
else
  echo "SKIP groff half: groff is not installed (apt-get install groff-base)"
fi

if have mandoc mandoc; then
  # mandoc warns of a page dated after its clock: it runs on the day after the page's date.
  page_date=$(sed -n 's/^\.TH [^ ]* [^ ]* \([0-9-]*\) .*/\1/p' "$page")
  [ -n "$page_date" ] || fail "the page has no date in its .TH line"
  lint_day=$(date -u -d "${page_date:-2000-01-01} + 1 day" +%F)
  out=$(at_time 20 "$lint_day 12:00:00" mandoc -Tlint "$page" 2>&1) || fail "mandoc -Tlint failed"
  if [ -n "$out" ]; then fail "mandoc warns:"; echo "$out"; fi
else
  echo "SKIP mandoc half: mandoc is not installed (apt-get install mandoc)"
fi

# Every message code in the program's texts has its entry in DIAGNOSTICS.
diagnostics=$(sed -n '/^\.SH DIAGNOSTICS/,/^\.SH /p' "$page")
codes=$(grep -rhoE '"(Kinfolio: )?\[[0-9]{3}\] - ' "$src/src" | grep -oE '[0-9]{3}' | sort -u)
[ -n "$codes" ] || fail "no message codes found in the sources"
for code in $codes; do
  grep -qF "[$code] \\-" <<<"$diagnostics" || fail "message $code is missing from DIAGNOSTICS"
done

# The options of the usage text are all described.
for option in /I /D /B /F; do
  grep -qE "^\.B[IR]? \"?$option" "$page" || fail "option $option is not described"
done

finish
