#!/usr/bin/env bash
# `cpack -G DEB` of the build under test makes a Debian package that lintian passes without an
# error or a warning; the program loads the C library alone, its curses module the
# distribution's ncursesw and tinfo, its ICU module the distribution's ICU, each from a package
# that Depends names (as dpkg-shlibdeps finds them); unpacked into a
# folder with dpkg-deb -x, the package runs the report and the interactive mode from there.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
build=$(cd "${KINFOLIO_TOOLS:?}/.." && pwd)
src=${KINFOLIO_SOURCE:?}
make_work_dir
tmp=$WORK
unset KINFOLIO NO_COLOR
export LC_ALL=C.UTF-8

# none_match PATTERN TEXT: no line of TEXT matches the extended regular expression.
none_match() { ! grep -qE "$1" <<<"$2"; }

(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out") >"$tmp/cpack.log" 2>&1 ||
  cat "$tmp/cpack.log"
debs=("$tmp"/out/*.deb)
require "cpack makes one .deb (got: ${debs[*]})" eval '[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ]'
deb=${debs[0]}

# lintian at its default profile: any error or warning fails; info and pedantic tags are shown.
if have lintian lintian; then
  lintian --allow-root --display-info --pedantic --fail-on error,warning "$deb" \
    >"$tmp/lintian" 2>&1
  lintian_rc=$?
  sed 's/^/  lintian: /' "$tmp/lintian"
  check "lintian finds no error or warning (exit $lintian_rc)" test "$lintian_rc" -eq 0
  check "lintian gives no error or warning" none_match '^[EW]: ' "$(cat "$tmp/lintian")"
else
  fail "lintian is not installed"
fi

dpkg-deb -c "$deb" >"$tmp/contents"
for path in usr/bin/kinfolio 'usr/lib/[^/]+/kinfolio/kinfolio-curses\.so' \
  'usr/lib/[^/]+/kinfolio/kinfolio-icu\.so' usr/share/man/man1/kinfolio.1.gz \
  usr/share/doc/kinfolio/copyright usr/share/doc/kinfolio/changelog.gz \
  usr/share/bash-completion/completions/kinfolio; do
  check "the package holds $path" grep -qE " \./$path\$" "$tmp/contents"
done

field() { dpkg-deb -f "$deb" "$1"; }
maintainer=$(sed -n 's/^KINFOLIO_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
check "Package is kinfolio" test "$(field Package)" = kinfolio
check "Section is utils" test "$(field Section)" = utils
check "Maintainer is the build's KINFOLIO_MAINTAINER ($maintainer)" test "$(field Maintainer)" = "$maintainer"
check "Description is given" test -n "$(field Description)"
depends=$(field Depends)
for package in libc6 libncursesw6 libtinfo6; do
  check "Depends names $package (got '$depends')" grep -qE "(^|, )$package( |,|\$)" <<<"$depends"
done
check "Depends names ICU's libicu (got '$depends')" grep -qE "(^|, )libicu[0-9]+( |,|\$)" <<<"$depends"

dpkg-deb -x "$deb" "$tmp/root"
bin=$tmp/root/usr/bin/kinfolio
module=$(echo "$tmp"/root/usr/lib/*/kinfolio/kinfolio-curses.so)
icu_module=$(echo "$tmp"/root/usr/lib/*/kinfolio/kinfolio-icu.so)
check "the packaged manual page is the source's" cmp -s <(zcat "$tmp/root/usr/share/man/man1/kinfolio.1.gz") "$src/man/kinfolio.1"
check "the packaged bash completion is the source's" \
  cmp -s "$tmp/root/usr/share/bash-completion/completions/kinfolio" "$src/packaging/kinfolio.bash-completion"
check "the packaged change log names the package's version" \
  bash -c "zcat '$tmp/root/usr/share/doc/kinfolio/changelog.gz' | head -n 1 | grep -qF 'kinfolio ($(field Version))'"
check "the copyright file is in the machine-readable format" \
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$tmp/root/usr/share/doc/kinfolio/copyright"

# The program loads the C library only; the module loads ncursesw and tinfo, the shared ones.
libraries_of() { ldd "$1" | sed -nE 's/^\s*(\S+ => )?(\/\S+) \(0x.*$/\2/p'; }
program_libraries=$(libraries_of "$bin")
module_libraries=$(libraries_of "$module")
icu_libraries=$(libraries_of "$icu_module")
check "ldd of the program names the C library" grep -q '/libc\.so\.6$' <<<"$program_libraries"
check "the program loads no curses library (got: $program_libraries)" \
  none_match 'curses|tinfo' "$program_libraries"
check "ldd of the module names the shared ncursesw" grep -q '/libncursesw\.so\.6$' <<<"$module_libraries"
check "ldd of the module names the shared tinfo" grep -q '/libtinfo\.so\.6$' <<<"$module_libraries"
check "the program loads no ICU library" none_match 'libicu' "$program_libraries"
check "ldd of the ICU module names ICU's i18n library" grep -qE '/libicui18n\.so\.[0-9]+$' <<<"$icu_libraries"

# Every shared library they load comes from a package that Depends names.
owner() { # the package that installed a file, tried also through its real path
  local path
  for path in "$1" "$(readlink -f "$1")"; do
    dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1 | grep . && return 0
  done
  return 1
}
for library in $(printf '%s\n' $program_libraries $module_libraries $icu_libraries | sort -u); do
  package=$(owner "$library") || { fail "no package owns $library"; continue; }
  check "Depends covers $library of $package (got '$depends')" \
    grep -qE "(^|[,|] *)${package//+/\\+}( |,|\$)" <<<"$depends"
done

# The unpacked program: the usage text, and the report on a book, without loading curses.
rc=0
(cd "$tmp" && "$bin" /X >/dev/null 2>"$tmp/err") || rc=$?
check "the packaged program exits with 2 after the usage text (got $rc)" test "$rc" -eq 2
check "the packaged program shows the usage text" grep -qxF 'Kinfolio: [804] - Option unknown. {/X}' "$tmp/err"
(cd "$tmp" && "$bin" </dev/null >/dev/null 2>"$tmp/err")
check "without KINFOLIO the packaged program gives message 906 (got '$(cat "$tmp/err")')" \
  grep -qxF 'Kinfolio: [906] - Environment variable KINFOLIO not defined.' "$tmp/err"
make_book "$tmp/book.dat" <<'LIST'
Smith|John|7|3|1986
LIST
LD_DEBUG=files at_time 20 "2026-03-05 12:00:00" "$bin" "/F$tmp/book.dat" </dev/null \
  >"$tmp/report" 2>"$tmp/loads"
check "the unpacked program reports the birthday (got '$(cat "$tmp/report")')" \
  grep -qxF "    John Smith, 7'th of March - 40 years." "$tmp/report"
check "the report loads no curses library" none_match 'file=.*(curses|tinfo)' "$(cat "$tmp/loads")"
check "the report's loads were seen (LD_DEBUG)" grep -qE 'file=libc\.so\.6' "$tmp/loads"

# The unpacked interactive mode, with the module found beside the unpacked program.
tmux_server package
D=$tmp/pane
start_in_pane run "$D" "$bin" /I "/F$tmp/book.dat"
if wait_for_text -v run 'birthday data base.'; then
  pid=$(cat "$D/pid")
  maps=$(cat "/proc/$pid/maps" 2>/dev/null)
  check "the interactive mode runs the module of the unpacked package" grep -qF "$module" <<<"$maps"
  check "the module loads the shared ncursesw" grep -qE '/libncursesw\.so\.6' <<<"$maps"
  send_keys run q
  wait_for_end "$D" && exit_code_is "$D" 0 && no_errors "$D" && terminal_settings_kept "$D" ||
    fail "the unpacked interactive mode ends cleanly on Q (rc $(cat "$D/rc" 2>/dev/null), stderr '$(cat "$D/err" 2>/dev/null)')"
else
  fail "the unpacked interactive mode shows its main screen"
fi

# Without its module the interactive mode says why and leaves the terminal alone.
rm "$module"
D=$tmp/nomodule
start_in_pane nomodule "$D" "$bin" /I "/F$tmp/book.dat"
wait_for_end "$D" || fail "without its module the interactive mode ends"
check "without its module the message names it (got '$(cat "$D/err" 2>/dev/null)')" \
  grep -qF 'the curses module cannot be loaded' "$D/err"
check "without its module the terminal is as it was" terminal_settings_kept "$D"
finish
