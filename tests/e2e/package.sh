#!/usr/bin/env bash
# `cpack -G DEB` of the build under test makes a Debian package with the program, its manual
# page and its run-time dependency on the C library (curses and the C++ run-time are linked
# in), and the packaged program runs.
set -euo pipefail
. "$(dirname "$0")/lib/common.sh"
build=$(cd "${KINFOLIO_TOOLS:?}/.." && pwd)
src=${KINFOLIO_SOURCE:?}
make_work_dir
tmp=$WORK

(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out") >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; exit 1; }
debs=("$tmp"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one .deb, got: ${debs[*]}"; exit 1; }
deb=${debs[0]}

dpkg-deb -c "$deb" >"$tmp/contents"
check "the package holds usr/bin/kinfolio" grep -qE ' \./usr/bin/kinfolio$' "$tmp/contents"
check "the package holds the manual page" grep -qE ' \./usr/share/man/man1/kinfolio\.1(\.gz)?$' "$tmp/contents"

field() { dpkg-deb -f "$deb" "$1"; }
check "Package is kinfolio" test "$(field Package)" = kinfolio
check "Section is utils" test "$(field Section)" = utils
check "Maintainer is given" test -n "$(field Maintainer)"
check "Description is given" test -n "$(field Description)"
depends=$(field Depends)
check "Depends names libc6 (got '$depends')" grep -qE '(^|, )libc6( |,|$)' <<<"$depends"

# The packaged program and page are the real ones.
dpkg-deb -x "$deb" "$tmp/root"
check "the packaged manual page is the source's" cmp -s "$tmp/root/usr/share/man/man1/kinfolio.1" "$src/man/kinfolio.1"
rc=0
(cd "$tmp" && env -u KINFOLIO "$tmp/root/usr/bin/kinfolio" /X >/dev/null 2>"$tmp/err") || rc=$?
check "the packaged program exits with 2 after the usage text (got $rc)" test "$rc" -eq 2
check "the packaged program shows the usage text" grep -qxF 'Kinfolio: [804] - Option unknown. {/X}' "$tmp/err"

# Every shared library that the packaged program loads comes from a package that Depends names.
owner() { # the package that installed a file, tried also through its real path
  local path
  for path in "$1" "$(readlink -f "$1")"; do
    dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1 | grep . && return 0
  done
  return 1
}
libraries=$(ldd "$tmp/root/usr/bin/kinfolio" | sed -nE 's/^\s*(\S+ => )?(\/\S+) \(0x.*$/\2/p')
check "ldd names the C library" grep -q 'libc\.so' <<<"$libraries"
for library in $libraries; do
  package=$(owner "$library") || { fail "no package owns $library"; continue; }
  check "Depends covers $library of $package (got '$depends')" \
    grep -qE "(^|[,|] *)${package//+/\\+}( |,|\$)" <<<"$depends"
done
finish
