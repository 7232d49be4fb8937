#!/usr/bin/env bash
# Files that begin like an empty book but are not one are refused with 905 by every mode that may
# write, and keep their bytes: a 16 MB ext4 image (its first 1024 bytes are zeros) and a 2 GB
# sparse file, given to /I, to an import and to a sync.
set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
make_work_dir
tmux_server notabook

image=$WORK/fs.img
truncate -s 16M "$image"
if command -v mkfs.ext4 >/dev/null; then
  mkfs.ext4 -q -F "$image" >/dev/null 2>&1 || fail "mkfs.ext4 makes the image"
  kind="an ext4 image"
else
  # Without e2fsprogs: a header of zeros and data after it, as an ext4 image has.
  printf 'superblock' | dd of="$image" bs=1 seek=1024 conv=notrunc status=none
  kind="a 16 MB file with a zero header"
fi
check "the image begins with 180 zero bytes" cmp -s <(head -c 180 "$image") <(head -c 180 /dev/zero)
sparse=$WORK/sparse.dat
truncate -s 2G "$sparse"
printf 'BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Di Dent\r\nN:Dent;Di;;;\r\nEND:VCARD\r\n' >"$WORK/people.vcf"
mkdir "$WORK/cards"
cp "$WORK/people.vcf" "$WORK/cards/di.vcf"

facts() { stat -c '%i %s %b %Y.%y' "$1"; }
for file in "$image" "$sparse"; do
  name=$(basename "$file")
  session=${name%%.*}
  before=$(facts "$file")
  sum=$(md5sum <"$file")

  rc=0
  "$BIN" --import=vcard "$WORK/people.vcf" "/F$file" >"$WORK/out" 2>"$WORK/err" || rc=$?
  expect "$name: the import ends with status 1 (got $rc)" test "$rc" -eq 1
  expect "$name: with message 905 (got '$(cat "$WORK/err")')" \
    grep -qxF "Kinfolio: [905] - Data file is damaged. [$file]" "$WORK/err"

  rc=0
  "$BIN" --sync "$WORK/cards" "/F$file" >"$WORK/out" 2>"$WORK/err" || rc=$?
  expect "$name: the sync ends with status 1 (got $rc)" test "$rc" -eq 1
  expect "$name: with message 905 (got '$(cat "$WORK/err")')" \
    grep -qxF "Kinfolio: [905] - Data file is damaged. [$file]" "$WORK/err"
  expect "$name: the sync leaves the folder's cards as they were" \
    eval 'test "$(ls "$WORK/cards")" = di.vcf && cmp -s "$WORK/cards/di.vcf" "$WORK/people.vcf"'

  D=$WORK/run-$name
  start_in_pane "$session" "$D" "$BIN" /I "/F$file"
  expect "$name: /I refuses it with 905" \
    wait_for_text -v "$session" "Error: Kinfolio: [905] - Data file is damaged." 25
  send_keys "$session" q
  expect "$name: /I ends with status 1" eval 'wait_for_end "$D" && exit_code_is "$D" 1'

  expect "$name: neither written nor erased" test "$(facts "$file" 2>&1)" = "$before"
  expect "$name: the same bytes" test "$(md5sum <"$file")" = "$sum"
  expect "$name: no other file beside it" test "$(ls -A "$WORK" | grep -c '\.new-\|\.saved-')" -eq 0
done
echo "(the image was $kind)"
finish
