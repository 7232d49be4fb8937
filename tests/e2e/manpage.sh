#!/usr/bin/env bash
# The manual page kinfolio(1) renders without a warning in groff and mandoc, and names every
# message code that the program can show.
set -euo pipefail
src=${KINFOLIO_SOURCE:?}
page="$src/man/kinfolio.1"
fail=0

# Installs a missing Debian package when running as root; false when the tool stays missing.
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

if have groff groff-base; then
  out=$(groff -man -ww -z "$page" 2>&1) || { echo "groff failed"; fail=1; }
  if [ -n "$out" ]; then echo "groff warns:"; echo "$out"; fail=1; fi
else
  echo "SKIP groff half: groff is not installed (apt-get install groff-base)"
fi

if have mandoc mandoc; then
  out=$(mandoc -Tlint "$page" 2>&1) || { echo "mandoc -Tlint failed"; fail=1; }
  if [ -n "$out" ]; then echo "mandoc warns:"; echo "$out"; fail=1; fi
else
  echo "SKIP mandoc half: mandoc is not installed (apt-get install mandoc)"
fi

# Every message code in the program's texts has its entry in DIAGNOSTICS.
diagnostics=$(sed -n '/^\.SH DIAGNOSTICS/,/^\.SH /p' "$page")
codes=$(grep -rhoE '"(Kinfolio: )?\[[0-9]{3}\] - ' "$src/src" | grep -oE '[0-9]{3}' | sort -u)
[ -n "$codes" ] || { echo "no message codes found in the sources"; fail=1; }
for code in $codes; do
  grep -qF "[$code] \\-" <<<"$diagnostics" || { echo "message $code is missing from DIAGNOSTICS"; fail=1; }
done

# The options of the usage text are all described.
for option in /I /D /B /F; do
  grep -qE "^\.B[IR]? \"?$option" "$page" || { echo "option $option is not described"; fail=1; }
done

exit $fail
