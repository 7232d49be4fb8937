#!/usr/bin/env bash
# `cmake --install` of the build under test puts a stripped kinfolio, its curses module, its
# compressed manual page and its bash completion under a prefix, and the installed program runs
# from there.
set -euo pipefail
. "$(dirname "$0")/lib/common.sh"
build=$(cd "${KINFOLIO_TOOLS:?}/.." && pwd)
src=${KINFOLIO_SOURCE:?}
make_work_dir
tmp=$WORK

cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 || cat "$tmp/install.log"
bin="$tmp/prefix/bin/kinfolio"
module=$(echo "$tmp"/prefix/lib/*/kinfolio/kinfolio-curses.so)
page="$tmp/prefix/share/man/man1/kinfolio.1.gz"
check "the curses module is installed in lib/<multiarch>/kinfolio" test -f "$module"
check "share/man/man1/kinfolio.1.gz is the manual page of the source tree" \
  cmp -s <(zcat "$page") "$src/man/kinfolio.1"
check "share/bash-completion/completions/kinfolio is the completion of the source tree" \
  cmp -s "$tmp/prefix/share/bash-completion/completions/kinfolio" "$src/packaging/kinfolio.bash-completion"
require "bin/kinfolio is installed and executable" test -x "$bin"
for file in "$bin" "$module"; do
  check "$(basename "$file") is installed stripped" bash -c "! readelf -S '$file' | grep -qE ' \.(symtab|debug_info) '"
done

# Plain kinfolio without KINFOLIO: message 906, as the README says.
rc=0
(cd "$tmp" && env -u KINFOLIO "$bin" >"$tmp/out" 2>"$tmp/err" </dev/null) || rc=$?
check "without KINFOLIO the installed program gives message 906 (got '$(cat "$tmp/err")')" \
  grep -qxF 'Kinfolio: [906] - Environment variable KINFOLIO not defined.' "$tmp/err"

# A refused option: the usage text on standard error, nothing on standard output, exit code 2.
rc=0
(cd "$tmp" && env -u KINFOLIO "$bin" /X >"$tmp/out" 2>"$tmp/err") || rc=$?
check "exit code 2 after the usage text (got $rc)" test "$rc" -eq 2
check "the usage text names the refused option" grep -qxF 'Kinfolio: [804] - Option unknown. {/X}' "$tmp/err"
check "the usage text shows the interactive form" grep -qxF '  Kinfolio /I [/B] [/F<filename>]' "$tmp/err"
check "nothing on standard output" test ! -s "$tmp/out"

# The reminder on a book that does not exist yet: it is created empty and refused with 800.
book="$tmp/new.dat"
rc=0
env -u KINFOLIO "$bin" "/F$book" >"$tmp/out" 2>"$tmp/err" </dev/null || rc=$?
check "exit code 1 after message 800 (got $rc)" test "$rc" -eq 1
check "message 800 names the book" grep -qF "Kinfolio: [800] - Data file empty. [$book]" "$tmp/err"
check "the missing book was created empty" test -f "$book" -a ! -s "$book"

# The installed page is found where man looks under the prefix.
if command -v man >/dev/null; then
  found=$(man -M "$tmp/prefix/share/man" -w kinfolio 2>/dev/null || true)
  check "man finds kinfolio(1) under the prefix (got '$found')" test "$found" = "$page"
fi
finish
