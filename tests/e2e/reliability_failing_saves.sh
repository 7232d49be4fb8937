#!/usr/bin/env bash
# Every system call of a save failing in turn, on the real file system: strace makes the N-th
# call of each kind fail, for every call the save makes. A failure up to the rename shows 901
# or 902 and leaves the old book byte for byte, with no new file beside it; after the rename
# the new book is in place, and a failed sync of the folder says so with 909. Then a real full
# file system (a small tmpfs) does the same.
set -euo pipefail
. "$(dirname "$0")/lib/common.sh"
tool="$KINFOLIO_TOOLS/kinfolio_save_loop"
make_work_dir
work=$WORK
mounted=
on_exit '[ -n "$mounted" ] && umount "$mounted" 2>/dev/null'
cd "$work"
# The leak check cannot run under ptrace; every other sanitizer check stays on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

"$tool" books small.dat big.dat

# Saves the big book over the small one; `$@` wraps the tool (strace). Sets out and status.
save_over_small() {
  rm -f .KINFOLIO.DAT.new-*
  cp small.dat KINFOLIO.DAT
  status=0
  out=$("$@" "$tool" save KINFOLIO.DAT 1) || status=$?
}

# The save failed with the message `$2` (a regular expression) and left the old book alone in
# the folder `$3` (the current one when not given).
expect_refused() {
  local what=$1 message=$2 folder=${3:-.}
  [ "$status" -eq 3 ] || fail "$what: the save did not fail (status $status)"
  [[ "$out" =~ $message ]] || fail "$what: shown '$out', not $message"
  cmp -s "$folder/KINFOLIO.DAT" small.dat || fail "$what: the old book was changed"
  ! compgen -G "$folder/.KINFOLIO.DAT.new-*" >/dev/null || fail "$what: a new file was left"
}

injected=0
if ! have strace strace; then
  echo "SKIP: strace is not installed (apt-get install strace); no system call is made to fail"
else
  calls=openat,write,fchown,fchmod,fsync,close,renameat2
  save_over_small strace -o trace.txt -e trace=$calls
  [ "$status" -eq 0 ] && cmp -s KINFOLIO.DAT big.dat || fail "the traced save did not work"
  # Each call of the save as "kind ordinal", where the ordinal counts the calls of that kind
  # since the start: from the creation of the new file to the closing of the folder synced
  # after the rename (what the run-time does around it is not the save's).
  awk -v calls="$calls" '
    BEGIN { n = split(calls, list, ","); for (i = 1; i <= n; i++) wanted[list[i]] = 1 }
    { kind = $0; sub(/\(.*/, "", kind); if (!(kind in wanted)) next; count[kind]++ }
    /^openat\(.*\.new-[A-Za-z0-9]+"/ && state == 0 { state = 1 }
    state == 0 || state == 9 { next }
    { print kind, count[kind] }
    /^renameat2\(/ { state = 2 }
    state == 2 && /^openat\(.*O_DIRECTORY/ { folder = $NF; state = 3; next }
    state == 3 && $0 ~ "^close\\(" folder "\\)" { state = 9 }
  ' trace.txt >save_calls.txt
  grep -q '^renameat2 ' save_calls.txt || fail "the trace shows no rename"
  after_rename=0
  while read -r kind ordinal; do
    case $kind in
      write | openat) error=ENOSPC ;;
      fchmod | fchown) error=EPERM ;;
      renameat2) error=EXDEV ;;
      *) error=EIO ;;
    esac
    what="$kind #$ordinal failing with $error"
    save_over_small strace -o /dev/null -e trace="$kind" -e inject="$kind:error=$error:when=$ordinal"
    injected=$((injected + 1))
    if [ "$after_rename" -eq 1 ]; then
      # Syncing the folder: the book is in place; a failed sync of it is still reported, as
      # what it is.
      cmp -s KINFOLIO.DAT big.dat || fail "$what: the new book is not in place after the rename"
      ! compgen -G '.KINFOLIO.DAT.new-*' >/dev/null || fail "$what: a new file was left"
      if [ "$kind" = fsync ]; then
        [[ "$status" -eq 3 && "$out" =~ ^Error:\ Kinfolio:\ \[909\]\ -\ Data\ file\ saved, ]] ||
          fail "$what: no 909 (status $status, '$out')"
      else
        [ "$status" -eq 0 ] || fail "$what: status $status, '$out'"
      fi
    elif [ "$kind" = fchown ]; then
      # The owner is kept where that is allowed; not being allowed is no failure.
      [ "$status" -eq 0 ] && cmp -s KINFOLIO.DAT big.dat || fail "$what: the save did not go on"
    elif [ "$kind" = openat ] || [ "$kind" = fchmod ]; then
      expect_refused "$what" '^Error: Kinfolio: \[902\] - DOS could.nt seek to record\.'
    else
      expect_refused "$what" '^Error: Kinfolio: \[901\] - DOS could.nt write record\.'
    fi
    [ "$kind" = renameat2 ] && after_rename=1
  done <save_calls.txt
  echo "system calls of the save made to fail: $injected ($(tr '\n' ' ' <save_calls.txt))"
fi

# A real full file system.
if [ "$(id -u)" -ne 0 ] || ! mkdir disk || ! mount -t tmpfs -o size=64k,mode=0700 tmpfs disk 2>/dev/null; then
  echo "SKIP: no small tmpfs could be mounted (needs root); the full-disk save is not tried"
else
  mounted=$work/disk
  cp small.dat disk/KINFOLIO.DAT
  for room in none some; do
    rm -f disk/filler
    dd if=/dev/zero of=disk/filler bs=4k 2>/dev/null || true  # until the disk is full
    if [ "$room" = some ]; then truncate -s -16k disk/filler; fi
    status=0
    out=$(cd disk && "$tool" save KINFOLIO.DAT 1) || status=$?
    expect_refused "a full disk with $room room" \
      '^Error: Kinfolio: \[901\] - DOS could.nt write record\.' disk
  done
  echo "full tmpfs: the save failed with 901 and left the old book, with no room and with some"
fi
finish
