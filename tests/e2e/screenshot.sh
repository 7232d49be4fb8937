#!/usr/bin/env bash
# The README's pictures can be made again: kinfolio_screenshot drives the real interactive mode
# and the reminder and writes the three SVG pictures with the screens it saw.
set -euo pipefail
. "$(dirname "$0")/lib/common.sh"
tool="${KINFOLIO_TOOLS:?}/kinfolio_screenshot"
make_work_dir
tmp=$WORK
require "kinfolio_screenshot makes the pictures" "$tool" "$tmp"
has() { # file, text that the picture must show
  grep -qF "$2" "$tmp/$1" || fail "$1 does not show '$2'"
}
has interactive.svg 'Data Item Record</text>'
has interactive.svg '>Novak</text>'
has interactive.svg 'KEY: Last-Firstname'
has interactive.svg '008 Records'
has listing.svg '>Page:1</text>'
has listing.svg '>Hit any key to continue</text>'
has reminder.svg "Ann Lee, Happy 30'th birthday."
has reminder.svg '5 birthdays found.'
for picture in interactive listing reminder; do
  head -c 5 "$tmp/$picture.svg" | grep -q '^<svg ' || fail "$picture.svg is not SVG"
  tail -n 1 "$tmp/$picture.svg" | grep -qx '</svg>' || fail "$picture.svg is cut short"
done
finish
