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
  out=$(mandoc -Tlint "$page" 2>&1) || fail "mandoc -Tlint failed"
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
