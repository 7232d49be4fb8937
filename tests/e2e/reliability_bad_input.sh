#!/usr/bin/env bash
# Bad input where it enters the program: very long command-line words, every byte in /F names
# and in KINFOLIO, a KINFOLIO far beyond the name's length, text length bytes beyond their
# fields, symbolic links, FIFOs and devices as the data file. Each ends in its message, exit
# code 2 for a refused argument and 1 for the others, within a few seconds, and touches nothing
# it must not.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
bin=${KINFOLIO_BIN:?}
tool=${KINFOLIO_TOOLS:?}/kinfolio_save_loop
make_work_dir
tmp=$WORK
unset KINFOLIO NO_COLOR

# run ARGS...: the report in $tmp/work, bounded; sets rc, leaves out and err in files.
run() {
  (cd "$tmp/work" && at_time 10 '2026-03-05 12:00:00' "$bin" "$@" </dev/null >"$tmp/out" 2>"$tmp/err")
  rc=$?
}
# error_is WHAT TEXT: standard error's first line (after the usage title) is TEXT, and the exit
# code is 2 for the usage text's messages (803, 804), else 1.
error_is() {
  local what=$1 expected=$2 got status=1
  case $expected in *"[803]"* | *"[804]"*) status=2 ;; esac
  got=$(head -c 100000 "$tmp/err" | grep -av '^  *MERIDELLANTHORPE' | head -n 1)
  [ "$rc" -eq "$status" ] || fail "$what: exit code $rc, not $status"
  [ "$got" = "$expected" ] || fail "$what: '${got:0:120}', not '${expected:0:120}'"
}
mkdir "$tmp/work"

# Command-line words of 4,000 characters.
long=$(printf 'x%.0s' $(seq 1 4000))
run "/X$long"
error_is "/X and 4,000 characters" "Kinfolio: [804] - Option unknown. {/X$long}"
digits=$(printf '9%.0s' $(seq 1 4000))
run "/D$digits"
error_is "/D and 4,000 digits" "Kinfolio: [803] - Invalid numeric argument. {/D$digits}"
run "/F$long"
error_is "/F and 4,000 characters" "Kinfolio: [800] - Data file empty. [${long:0:79}]"
[ -f "$tmp/work/${long:0:79}" ] || fail "/F and 4,000 characters: the cut name was not created"
run /I "/F$long" # no terminal: one line, before the data file is opened
[ "$rc" -eq 1 ] && grep -q 'needs a terminal' "$tmp/err" || fail "/I with a long /F: $(head -c 200 "$tmp/err")"

# Every byte 1..255 in a /F name and in KINFOLIO. "/" leads into a folder that is not there
# (904); every other byte is an ordinary character of the name, which is created empty (800).
bytes_ok=0
for b in $(seq 1 255); do
  c=$(printf "\\x$(printf %02x "$b")")
  [ "$b" -eq 10 ] && c=$'\n' # $(...) would drop it
  name="a${c}b.dat"
  run "/F$name"
  if [ "$b" -eq 47 ]; then
    error_is "/F with byte 47" "Kinfolio: [904] - DOS could'nt access data file. [$name]"
  elif [ "$b" -lt 32 ] || [ "$b" -ge 127 ]; then
    # Control bytes and bytes from 127 on may be shown as their CP437 glyphs; the name keeps them.
    [ "$rc" -eq 1 ] && [ "$(head -c 37 "$tmp/err")" = "Kinfolio: [800] - Data file empty. [a" ] &&
      [ "$(tail -c 7 "$tmp/err")" = 'b.dat]' ] || fail "/F with byte $b: $(head -c 100 "$tmp/err")"
    [ -f "$tmp/work/$name" ] || fail "/F with byte $b: the file was not created"
  else
    error_is "/F with byte $b" "Kinfolio: [800] - Data file empty. [$name]"
    [ -f "$tmp/work/$name" ] || fail "/F with byte $b: the file was not created"
  fi
  mkdir -p "$tmp/env/k${c}d"
  (cd "$tmp/work" && KINFOLIO="$tmp/env/k${c}d" timeout 10 "$bin" </dev/null >"$tmp/out" 2>"$tmp/err")
  rc=$?
  if [ "$rc" -eq 1 ] && [ -f "$tmp/env/k${c}d/KINFOLIO.DAT" ] && grep -q '\[800\]' "$tmp/err"; then
    bytes_ok=$((bytes_ok + 1))
  else
    fail "KINFOLIO with byte $b: exit $rc, $(head -c 100 "$tmp/err")"
  fi
  rm -rf "$tmp/work/a"* "$tmp/env"
done
echo "bytes 1..255 in /F names and in KINFOLIO: $bytes_ok of 255 kept as given"

# A KINFOLIO of 300 characters: the name is cut to 79 characters.
deep="$tmp/$(printf 'k%.0s' $(seq 1 300))"
(cd "$tmp/work" && KINFOLIO="$deep" timeout 10 "$bin" </dev/null >"$tmp/out" 2>"$tmp/err")
rc=$?
error_is "KINFOLIO of 300 characters" "Kinfolio: [800] - Data file empty. [${deep:0:79}]"
[ -f "${deep:0:79}" ] || fail "KINFOLIO of 300 characters: the cut name was not created"
rm -f "${deep:0:79}"

# Length bytes beyond their fields read as the field's whole length, never past it: full
# fields with length bytes of 21 and 255 give the same report as their true lengths.
printf 'ABCDEFGHIJKLMNOPQRST|abcdefghijklmno|6|3|1996\n' | make_book "$tmp/work/full.dat"
run /Ffull.dat
cp "$tmp/out" "$tmp/expected"
grep -q 'abcdefghijklmno ABCDEFGHIJKLMNOPQRST, 6' "$tmp/expected" || fail "full fields: $(cat "$tmp/out")"
for length in 21 255; do
  cp "$tmp/work/full.dat" "$tmp/work/long.dat"
  for offset in 181 202; do # Lastname and Firstname of slot 1
    printf "\\x$(printf %02x "$length")" | dd of="$tmp/work/long.dat" bs=1 seek=$offset conv=notrunc status=none
  done
  run /Flong.dat
  cmp -s "$tmp/out" <(sed 's/full\.dat/long.dat/' "$tmp/expected") || fail "length bytes $length: $(cat "$tmp/out" "$tmp/err")"
done

# A data file that is a symbolic link is followed, and a save keeps the link.
mkdir "$tmp/work/real"
printf 'Lee|Ann|6|3|1996\n' | make_book "$tmp/work/real/book.dat"
ln -s real/book.dat "$tmp/work/link.dat"
run /Flink.dat
grep -q 'Ann Lee, 6' "$tmp/out" || fail "report through a link: $(cat "$tmp/out" "$tmp/err")"
(cd "$tmp/work" && "$tool" save link.dat 1 >/dev/null) || fail "save through a link failed"
[ -L "$tmp/work/link.dat" ] || fail "the save replaced the link"
[ "$(stat -c %s "$tmp/work/real/book.dat")" -eq $((231 * 180)) ] || fail "the save did not reach the link's target"
ln -s real/none.dat "$tmp/work/dangling.dat"
run /Fdangling.dat
error_is "a dangling link" "Kinfolio: [800] - Data file empty. [dangling.dat]"
[ -L "$tmp/work/dangling.dat" ] && [ -f "$tmp/work/real/none.dat" ] || fail "a dangling link: the target was not created"

# A FIFO, a device and a link to a device are refused with 904: never read, written or
# replaced, and no wait for a writer or a reader.
mkfifo "$tmp/work/fifo"
ln -s /dev/zero "$tmp/work/zero.dat"
for name in fifo /dev/zero zero.dat /dev/null; do
  start=$SECONDS
  run "/F$name"
  [ "$rc" -eq 124 ] && fail "/F$name: the report hung"
  error_is "/F$name" "Kinfolio: [904] - DOS could'nt access data file. [$name]"
  [ $((SECONDS - start)) -le 5 ] || fail "/F$name took $((SECONDS - start)) s"
done
[ -p "$tmp/work/fifo" ] || fail "the FIFO was replaced"
[ -L "$tmp/work/zero.dat" ] && [ -c /dev/zero ] && [ -c /dev/null ] || fail "a device or its link was replaced"
for name in fifo zero.dat; do
  (cd "$tmp/work" && "$tool" load "$name" >"$tmp/out")
  grep -q '\[904\]' "$tmp/out" || fail "interactive start on $name: $(cat "$tmp/out")"
done
[ -p "$tmp/work/fifo" ] && [ -L "$tmp/work/zero.dat" ] || fail "the interactive start replaced a FIFO or a link"

finish "" "failures"
