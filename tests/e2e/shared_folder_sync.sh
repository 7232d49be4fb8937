#!/usr/bin/env bash
# The sync in folders that more than one user writes. In a sticky folder of another user (as
# /tmp), a card of that user's that both may write cannot be replaced (EPERM): that card is named
# and left as it is, every other card is written, the state moves on for them, and the sync ends
# with status 1. Run as root in a user's folder, the sync leaves the user's files the user's: a
# replaced card keeps its owner and mode, a new card and the state take the folder's owner.
set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
EDIT=${KINFOLIO_TOOLS:?}/kinfolio_editbook
DUMP=${KINFOLIO_TOOLS:?}/kinfolio_dumpbook
make_work_dir

[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to act as two users"; exit 0; }
user=kf-sync-$$
useradd --no-create-home --shell /usr/sbin/nologin "$user" || { fail "useradd $user"; finish; }
on_exit "userdel $user"
as_user() { setpriv --reuid="$user" --regid="$user" --clear-groups "$@"; }
chmod 0755 "$WORK"

card() { # card FILE LAST FIRST PHONE
  printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nN:%s;%s;;;\r\nFN:%s %s\r\nTEL;TYPE=HOME:%s\r\nEND:VCARD\r\n' \
    "${1%.vcf}" "$2" "$3" "$3" "$2" "$4" >"$1"
}
slot_of() { "$DUMP" "$1" | sed -n "s/^item \([0-9]*\) $2|.*/\1/p"; }

# 1. A sticky folder of nobody's; the user's book beside it.
shared=$WORK/shared
mkdir -m 1777 "$shared"
chown nobody:nogroup "$shared"
(cd "$shared" && card theirs.vcf Lee Ann "555 0001" && card mine.vcf Kim Bo "555 0002")
chown nobody:nogroup "$shared/theirs.vcf"
chmod 0666 "$shared/theirs.vcf"
chown "$user:$user" "$shared/mine.vcf"
mkdir -m 0700 "$WORK/home" && chown "$user:$user" "$WORK/home"
book=$WORK/home/book.dat
as_user "$BIN" --sync "$shared" "/F$book" >"$WORK/out" 2>"$WORK/err"
check "the first sync takes both people ($(cat "$WORK/out") $(cat "$WORK/err"))" \
  grep -q '^2 added to the book' "$WORK/out"
for who in "Lee|Ann" "Kim|Bo"; do
  slot=$(slot_of "$book" "$who")
  echo "update|$slot|${who%|*}|${who#*|}|0|0|0|||0|555 9999||" | as_user "$EDIT" "$book" >/dev/null
done
cp "$shared/theirs.vcf" "$WORK/theirs.before"
as_user "$BIN" --sync "$shared" "/F$book" >"$WORK/out" 2>"$WORK/err"
rc=$?
check "a card that cannot be replaced ends the sync with status 1 (got $rc)" [ "$rc" = 1 ]
check "and is named, with why ($(cat "$WORK/err"))" \
  grep -qx "Kinfolio: theirs.vcf not written: Operation not permitted" "$WORK/err"
check "it is as it was" cmp -s "$WORK/theirs.before" "$shared/theirs.vcf"
check "the other card has the book's number" grep -q "555 9999" "$shared/mine.vcf"
check "the summary counts what was done ($(cat "$WORK/out"))" \
  grep -q " 1 changed in the folder" "$WORK/out"
as_user "$BIN" --sync "$shared" "/F$book" >"$WORK/out" 2>"$WORK/err"
rc=$?
check "the next sync tries that card alone again: status 1, nothing else changed ($(cat "$WORK/out"))" \
  eval '[ "$rc" = 1 ] && grep -q " 0 changed in the folder" "$WORK/out" && [ "$(grep -c . "$WORK/err")" = 1 ]'

# 2. Root syncs a user's folder: the user's files stay the user's.
folder=$WORK/users
mkdir -m 0750 "$folder"
(cd "$folder" && card a.vcf Ode Cy "555 0003")
chown -R "$user:$user" "$folder"
chmod 0640 "$folder/a.vcf"
rootbook=$WORK/root.dat
printf 'Ode|Cy|0|0|0||||555 0003\nNew|Di|1|2|1990\n' | "${KINFOLIO_TOOLS}/kinfolio_mkbook" "$rootbook"
"$BIN" --sync "$folder" "/F$rootbook" >"$WORK/out" 2>"$WORK/err"
echo "update|$(slot_of "$rootbook" "Ode|Cy")|Ode|Cy|0|0|0|||0|555 7777||" | "$EDIT" "$rootbook" >/dev/null
"$BIN" --sync "$folder" "/F$rootbook" >"$WORK/out" 2>"$WORK/err"
check "root's sync changes the user's card ($(cat "$WORK/out"))" grep -q "555 7777" "$folder/a.vcf"
check "which keeps its owner and mode ($(stat -c '%U %a' "$folder/a.vcf"))" \
  [ "$(stat -c '%U %a' "$folder/a.vcf")" = "$user 640" ]
new=$(grep -l "^N:New;Di" "$folder"/*.vcf)
check "a new card and the state are the folder owner's ($(stat -c '%U %a' "$new" "$folder/.kinfolio-sync" | tr '\n' ' '))" \
  eval '[ "$(stat -c "%U %a" "$new")" = "$user 600" ] && [ "$(stat -c %U "$folder/.kinfolio-sync")" = "$user" ]'
as_user "$BIN" --sync "$folder" "/F$WORK/home/user.dat" >"$WORK/out" 2>"$WORK/err"
check "and the user can sync the folder afterwards ($(cat "$WORK/err"))" grep -q "added to the book" "$WORK/out"

finish "all checks of shared folders passed"
