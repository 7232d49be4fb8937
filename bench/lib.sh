# Shared set-up of the benchmark scripts: the tools they compare against, a build of the program
# and the book maker, and a work folder.

KF_BENCH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# need_tools TOOL:PACKAGE...: installs the packages of missing tools (as root) or names them.
need_tools() {
  local need=() tool
  for tool in "$@"; do
    command -v "${tool%%:*}" >/dev/null 2>&1 || need+=("${tool#*:}")
  done
  [ ${#need[@]} -eq 0 ] || "$KF_BENCH_ROOT/scripts/deps.sh" "${need[@]}"
}

# build_kinfolio SOURCE BUILD: builds the program as ./run.sh and the package do (MinSizeRel) and the
# book maker, with the packages that the build needs; sets bin and work.
build_kinfolio() {
  "$KF_BENCH_ROOT/scripts/deps.sh"
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
  cmake --build "$2" --target kinfolio kinfolio_mkbook >/dev/null
  bin=$2/bin/kinfolio
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# make_people FILE: the same 255 people for every benchmark, spread over the leap-year calendar,
# one per line as the book maker reads them (Last|First|day|month|year|street|...).
make_people() {
  awk 'BEGIN {
    split("31 29 31 30 31 30 31 31 30 31 30 31", days, " ")
    for (i = 1; i <= 255; i++) {
      d = 1 + int((i - 1) * 366 / 255); m = 1
      while (d > days[m]) { d -= days[m]; m++ }
      printf "Last%03d|First%03d|%d|%d|%d|%d High Street|Town|2000|555 %04d|556 %04d|note %d\n",
        i, i, d, m, 1940 + (i * 7) % 80, i, i, i, i
    }
  }' >"$1"
}
