#!/usr/bin/env bash
# The book's folder may be written by another user (a shared 0777 folder): between the load and
# the save that user moves the book away and puts a file of their own, or a symbolic link to a
# file of the book's owner, under its name. The save neither writes into that file nor follows
# the link: what is there stays as it was, the book goes to a new file beside it, and message
# 908 says where. For an import the window between load and save is widened by strace, which
# holds the rename; /I is held open in tmux while the swap happens. In a sticky folder of the
# other user (as /tmp) a book of that user's that both may write cannot be replaced (EPERM):
# the import's and /I's changes are saved beside it with 908 as well.
set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO

. "$(dirname "$0")/lib/common.sh"
untraced_leaks
BIN=${KINFOLIO_BIN:?}
DUMP=${KINFOLIO_TOOLS:?}/kinfolio_dumpbook
make_work_dir

[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to act as two users"; exit 0; }
have strace strace || { fail "strace is not installed"; finish; }
# The book's owner: a throwaway user, removed at the end; the other user: nobody.
owner=kf-swap-$$
useradd --no-create-home --shell /usr/sbin/nologin "$owner" || { fail "useradd $owner"; finish; }
on_exit "userdel $owner"
as_owner() { setpriv --reuid="$owner" --regid="$owner" --clear-groups "$@"; }
as_other() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
chmod 0755 "$WORK"
shared=$WORK/shared
mkdir -m 0777 "$shared"
printf 'BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Di Dent\r\nN:Dent;Di;;;\r\nBDAY:19440404\r\nEND:VCARD\r\n' \
  >"$WORK/people.vcf"
chmod 0644 "$WORK/people.vcf"

# wait_for_new_file: the save's new file is written (it is flushed before the rename).
wait_for_new_file() {
  local i file
  for i in $(seq 300); do
    for file in "$shared"/.KINFOLIO.DAT.new-*; do
      [ -s "$file" ] && return 0
    done
    sleep 0.1
  done
  return 1
}

for swap in file symlink; do
  rm -rf "${shared:?}"/* "${shared:?}"/.[!.]* "$WORK/mine"
  book=$shared/KINFOLIO.DAT
  printf 'Adams|Ann|1|1|1960\n' | make_book "$book"
  chown "$owner:$owner" "$book"
  chmod 0600 "$book"
  cp "$book" "$WORK/book.before"
  # A file of the book's owner that the symbolic link would lead the save over.
  printf "the owner's other file\n" >"$WORK/mine"
  chown "$owner:$owner" "$WORK/mine"
  # The other user's file.
  as_other sh -c "printf 'the other user'\''s file\n' >'$shared/theirs' && chmod 0644 '$shared/theirs'"
  cp "$shared/theirs" "$WORK/theirs.before"

  as_owner strace -f -qq -o /dev/null -e trace=renameat2 -e inject=renameat2:delay_enter=4000000:when=1 \
    "$BIN" --import=vcard "$WORK/people.vcf" "/F$book" >"$WORK/out" 2>"$WORK/err" &
  run=$!
  if ! wait_for_new_file; then
    fail "$swap: the import reaches its save"
    wait "$run"
    continue
  fi
  if [ "$swap" = file ]; then
    as_other sh -c "mv '$book' '$shared/moved' && cp '$shared/theirs' '$book' && chmod 0666 '$book'"
  else
    as_other sh -c "mv '$book' '$shared/moved' && ln -s '$WORK/mine' '$book'"
  fi
  rc=0
  wait "$run" || rc=$?

  saved=$(ls "$shared" | grep '^KINFOLIO\.DAT\.saved-' || true)
  expect "$swap: the import ends with status 1 (got $rc)" test "$rc" -eq 1
  expect "$swap: message 908 names the new file (got '$(cat "$WORK/err")')" \
    grep -qxF "Kinfolio: [908] - Book saved beside it as [$saved]" "$WORK/err"
  expect "$swap: the book is saved under a new name beside it" test -n "$saved" -a -f "$shared/$saved"
  if [ -n "$saved" ]; then
    expect "$swap: the saved book holds both people" \
      test "$("$DUMP" "$shared/$saved" 2>&1 | grep -cE 'Adams|Dent')" -eq 2
    expect "$swap: it has the owner and mode of the book that was read" \
      test "$(stat -c '%U %a' "$shared/$saved")" = "$owner 600"
  fi
  expect "$swap: the other user's file is unchanged" cmp -s "$shared/theirs" "$WORK/theirs.before"
  if [ "$swap" = file ]; then
    expect "file: the file now under the book's name is unchanged" cmp -s "$book" "$WORK/theirs.before"
    expect "file: and still the other user's, mode 0666" test "$(stat -c '%U %a' "$book")" = "nobody 666"
  else
    expect "symlink: the link is still a link" test -L "$book"
    expect "symlink: the file it leads to is unchanged" \
      test "$(cat "$WORK/mine")" = "the owner's other file"
  fi
  expect "$swap: the moved book is as it was" cmp -s "$shared/moved" "$WORK/book.before"
  expect "$swap: no new file is left behind" test -z "$(ls -A "$shared" | grep '\.new-' || true)"
done

# add_dent_and_quit SESSION WHAT: in /I on its main screen, ADD Di Dent, back to the menu, QUIT;
# the save says 908.
add_dent_and_quit() {
  local session=$1 what=$2
  send_keys "$session" a
  wait_for_text -v "$session" 'F2-Add Record' 23 || fail "$what: ADD shows its form"
  send_keys "$session" Dent Tab Di Tab Tab Tab 0 Tab Tab Tab 4 Tab 4 Tab 1944 F2
  wait_for_text -v "$session" '002 Records' 2 || fail "$what: the person is added"
  send_keys "$session" Escape
  wait_for_text -v "$session" 'ADD - Add a new record' 24 || fail "$what: Esc goes back to the menu"
  send_keys "$session" q
  expect "$what: the save says 908" \
    wait_for_text -v "$session" 'Error: Kinfolio: [908] - Book saved beside it as [' 25
}

# /I of the owner, held open in tmux: someone puts their file under the book's name, then the
# owner adds a person and quits.
tmux_server swapped
rm -rf "${shared:?}"/* "${shared:?}"/.[!.]*
book=$shared/KINFOLIO.DAT
printf 'Adams|Ann|1|1|1960\n' | make_book "$book"
chown "$owner:$owner" "$book"
chmod 0600 "$book"
D=$WORK/interactive
start_in_pane run "$D" setpriv --reuid="$owner" --regid="$owner" --clear-groups "$BIN" /I "/F$book"
if wait_for_text -v run '001 Record ' 2; then
  as_other sh -c "mv '$book' '$shared/moved' && printf 'the other user'\''s file\n' >'$book'"
  add_dent_and_quit run "/I"
  saved=$(ls "$shared" | grep '^KINFOLIO\.DAT\.saved-' || true)
  # The whole name of the new file stands in the error box (its closing bracket is cut).
  expect "/I: the error box names the new file $saved (got '$(row run 25)')" \
    wait_for_text run "Error: Kinfolio: [908] - Book saved beside it as [${saved:-?}" 25
  send_keys run x
  expect "/I: the run ends with status 1" eval 'wait_for_end "$D" && exit_code_is "$D" 1'
  expect "/I: the book is saved beside it with both people" \
    test -n "$saved" -a "$("$DUMP" "$shared/$saved" 2>&1 | grep -cE 'Adams|Dent')" -eq 2
  expect "/I: the other user's file is unchanged" \
    test "$(cat "$book")" = "the other user's file"
else
  fail "/I shows the book"
fi

# A sticky folder of the other user's, which both may write, and a book of that user's, which
# both may write: the save may not replace it.
sticky=$WORK/sticky
mkdir -m 1777 "$sticky"
chown nobody:nogroup "$sticky"
book=$sticky/KINFOLIO.DAT
printf 'Adams|Ann|1|1|1960\n' | make_book "$book"
chown nobody:nogroup "$book"
chmod 0666 "$book"
cp "$book" "$WORK/book.before"
# sticky_saved WHAT: the book under its name is as it was, and the one new file beside it holds
# both people; sets $saved.
sticky_saved() {
  saved=$(ls "$sticky" | grep '^KINFOLIO\.DAT\.saved-' || true)
  expect "$1: the book saved beside it holds both people" \
    test -n "$saved" -a "$("$DUMP" "$sticky/${saved:-none}" 2>&1 | grep -cE 'Adams|Dent')" -eq 2
  expect "$1: the other user's book is as it was, still theirs" \
    eval 'cmp -s "$book" "$WORK/book.before" && [ "$(stat -c "%U %a" "$book")" = "nobody 666" ]'
  expect "$1: no new file is left behind" test -z "$(ls -A "$sticky" | grep '\.new-' || true)"
}
rc=0
as_owner "$BIN" --import=vcard "$WORK/people.vcf" "/F$book" >"$WORK/out" 2>"$WORK/err" || rc=$?
sticky_saved "sticky import"
expect "sticky import: status 1 and message 908 (got $rc, '$(cat "$WORK/err")')" \
  eval '[ "$rc" = 1 ] && grep -qxF "Kinfolio: [908] - Book saved beside it as [$saved]" "$WORK/err"'
[ -z "$saved" ] || rm -f "$sticky/$saved"
D=$WORK/sticky-interactive
start_in_pane sticky "$D" setpriv --reuid="$owner" --regid="$owner" --clear-groups "$BIN" /I "/F$book"
if wait_for_text -v sticky '001 Record ' 2; then
  add_dent_and_quit sticky "sticky /I"
  send_keys sticky x
  expect "sticky /I: the run ends with status 1" eval 'wait_for_end "$D" && exit_code_is "$D" 1'
  sticky_saved "sticky /I"
else
  fail "sticky /I shows the book"
fi
finish
