# Shared set-up of the benchmark scripts: the tools they compare against, a build of the program
# and the book maker, and a work folder.

# need_tools TOOL:PACKAGE...: installs the packages of missing tools (as root) or names them.
need_tools() {
  local need=() tool
  for tool in "$@"; do
    command -v "${tool%%:*}" >/dev/null 2>&1 || need+=("${tool#*:}")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >/dev/null
    apt-get install -y -qq "${need[@]}" >/dev/null
  else
    echo "Please install: ${need[*]}" >&2
    exit 1
  fi
}

# build_kinfolio SOURCE BUILD: builds the program and the book maker; sets bin and work.
build_kinfolio() {
  cmake -S "$1" -B "$2" -G Ninja >/dev/null
  cmake --build "$2" --target kinfolio kinfolio_mkbook >/dev/null
  bin=$2/kinfolio
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}
