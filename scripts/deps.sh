#!/usr/bin/env bash
# Makes sure the Debian packages that building and testing need are present: all of them, those
# of the build alone (--build-only), or the packages named.
# As root the missing ones are installed with apt-get; otherwise they are named.
set -euo pipefail
case ${1:-} in
  "") need=(g++ cmake ninja-build libncurses-dev libgtest-dev tmux faketime strace mandoc groff-base
          pkg-config libical-dev khard khal python3-vobject python3-icalendar abook clang-tidy
          dpkg-dev lintian radicale vdirsyncer curl cups cups-client cups-bsd printer-driver-cups-pdf
          poppler-utils acl libacl1-dev time) ;;
  --build-only) need=(g++ cmake ninja-build libncurses-dev) ;;
  *) need=("$@") ;;
esac
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing Debian packages: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "Please install these Debian packages first: ${missing[*]}" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
