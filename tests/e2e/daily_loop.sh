#!/usr/bin/env bash
# The README's daily loop as a user pastes it: its systemd units pass `systemd-analyze --user
# verify` (where that can run) and do what they say when their commands are run as systemd runs
# them: the birthdays' mail goes out only when someone has a birthday; the sync unit runs
# vdirsyncer, the sync and vdirsyncer again, and takes status 75 (the book held by /I) as
# success. On the folder the sync keeps, mutt's query_command through khard finds the phone's
# e-mail addresses, and khal's birthdays calendar lists the birthdays of the phone's cards and of
# those the book added.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
bin=${KINFOLIO_BIN:?}
src=${KINFOLIO_SOURCE:?}
tools=${KINFOLIO_TOOLS:?}
make_work_dir
w=$WORK
unset KINFOLIO NO_COLOR XDG_CONFIG_HOME XDG_DATA_HOME
export HOME=$w/home LC_ALL=C.UTF-8
units=$HOME/.config/systemd/user
phone=$HOME/.contacts/phone

# Every block of the README whose first line is "# ~/PATH" is written to $HOME/PATH.
mkdir -p "$HOME"
awk -v home="$HOME" '
  /^```/ { if (file) close(file); file = ""; inside = !inside; first = inside; next }
  inside && first { first = 0; if ($0 ~ /^# ~\//) { file = home substr($0, 4); system("mkdir -p \"$(dirname \"" file "\")\"") } }
  inside && file { print > file }
' "$src/README.md"
for file in "$units"/kinfolio-{sync,birthdays}.{service,timer} "$HOME/.config/khard/khard.conf" \
  "$HOME/.muttrc" "$HOME/.config/khal/config"; do
  require "the README gives ${file#"$HOME/"}" test -s "$file"
done

# The units' own check. As root the user manager's checks need a runtime folder of their own.
if ! command -v systemd-analyze >/dev/null; then
  echo "SKIP: systemd-analyze is not installed: the units are not verified"
else
  mkdir -m 0700 "$w/run"
  if XDG_RUNTIME_DIR=$w/run systemd-analyze --user verify "$units/kinfolio-sync.timer" \
    >"$w/verify" 2>&1; then
    for unit in "$units"/kinfolio-*; do
      XDG_RUNTIME_DIR=$w/run systemd-analyze --user verify "$unit" >"$w/verify" 2>&1
      status=$?
      expect "systemd-analyze --user verify ${unit##*/} (status $status): $(cat "$w/verify")" \
        eval '[ "$status" = 0 ] && [ ! -s "$w/verify" ]'
    done
  else
    echo "SKIP: systemd-analyze --user verify cannot run here: $(head -n 1 "$w/verify")"
  fi
fi

# The programs the units find: kinfolio under ~/.local/bin as cmake --install puts it, and
# stand-ins for mail and vdirsyncer that note their calls.
mkdir -p "$HOME/.local/bin" "$HOME/.local/share/kinfolio" "$phone"
ln -s "$bin" "$HOME/.local/bin/kinfolio"
cat >"$HOME/.local/bin/mail" <<EOF
#!/bin/sh
{ echo "mail \$*"; cat; } >>"$w/mails"
EOF
cat >"$HOME/.local/bin/vdirsyncer" <<EOF
#!/bin/sh
echo "vdirsyncer \$*" >>"$w/calls"
EOF
chmod +x "$HOME/.local/bin/mail" "$HOME/.local/bin/vdirsyncer"

# run_unit UNIT DATE: the unit's ExecStart lines one after another at noon of DATE, as systemd
# runs a oneshot service: its ExecSearchPath as PATH, its Environment, %h and %u filled in,
# each only while the one before ended with 0 or a status of SuccessExitStatus. $unit_rc is 0
# when the unit succeeded.
run_unit() {
  local file=$units/$1 date=$2 search environment ok line status
  search=$(sed -n 's/^ExecSearchPath=//p' "$file")
  environment=$(sed -n 's/^Environment=//p' "$file")
  ok=" 0 $(sed -n 's/^SuccessExitStatus=//p' "$file") "
  unit_rc=0
  while IFS= read -r line; do
    line=${line//%h/$HOME}
    line=${line//%u/ann}
    # A program built with AddressSanitizer and started by a bare name under libfaketime hangs
    # before main (both hook the clock as it starts); the real build is found along the path.
    if sanitized; then line=${line//kinfolio /$bin }; fi
    # shellcheck disable=SC2086 # the Environment= words
    at_time 30 "$date 12:00:00" env PATH="${search//%h/$HOME}" ${environment//%h/$HOME} \
      sh -c "exec $line" >>"$w/unit-out" 2>>"$w/unit-err"
    status=$?
    echo "status $status" >>"$w/calls"
    [[ $ok == *" $status "* ]] || { unit_rc=$status; return; }
  done < <(sed -n 's/^ExecStart=//p' "$file")
}

# The phone's card with an e-mail address, the book's person without one.
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann-1\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\nEMAIL;TYPE=HOME:ann@example.org\r\nBDAY:1996-03-06\r\nEND:VCARD\r\n' \
  >"$phone/ann-1.vcf"
printf 'Doe|Max|9|3|1980\n' | "$tools/kinfolio_mkbook" "$HOME/.local/share/kinfolio/KINFOLIO.DAT"

run_unit kinfolio-sync.service 2026-03-05
expect "the sync unit succeeds (status $unit_rc: $(cat "$w/unit-err"))" [ "$unit_rc" = 0 ]
expect "it runs vdirsyncer, the sync and vdirsyncer again" \
  [ "$(tr '\n' ' ' <"$w/calls")" = "vdirsyncer sync status 0 status 0 vdirsyncer sync status 0 " ]
expect "the sync adds Ann to the book and Max to the folder" \
  grep -qx "1 added to the book, 0 changed in the book, 0 removed from the book, 1 added to the folder, 0 changed in the folder, 0 removed from the folder, 0 left out, 0 put in the trash" "$w/unit-out"
: >"$w/unit-out"
run_unit kinfolio-sync.service 2026-03-05
expect "a sync unit with nothing to do writes nothing" \
  eval '[ "$unit_rc" = 0 ] && [ ! -s "$w/unit-out" ]'

# /I holds the book: the sync waits its 5 seconds, ends with 907 and 75, and the unit succeeds.
: >"$w/calls"
: >"$w/unit-err"
flock "$HOME/.local/share/kinfolio/KINFOLIO.DAT" sh -c "echo \$\$ >'$w/holder'; exec sleep 60" \
  </dev/null >/dev/null 2>&1 &
for _ in $(seq 50); do [ -s "$w/holder" ] && break; sleep 0.1; done
require "the book's lock is held" test -s "$w/holder"
run_unit kinfolio-sync.service 2026-03-05
kill "$(cat "$w/holder")"
expect "with the book held the sync ends with 907 and 75, and the unit succeeds" \
  eval '[ "$unit_rc" = 0 ] && grep -q "^status 75$" "$w/calls" && grep -qF "[907]" "$w/unit-err"'

# The birthdays' mail: with Ann's birthday in the week, one mail to the user with the report;
# in a week without birthdays none.
run_unit kinfolio-birthdays.service 2026-03-05
expect "a week with birthdays: a mail to ann with the report" \
  eval 'grep -qx "mail -s Birthdays ann" "$w/mails" && grep -qx "    Ann Lee, 6'"'"'th of March - 30 years." "$w/mails"'
: >"$w/mails"
run_unit kinfolio-birthdays.service 2026-06-01
expect "a week without: the unit succeeds and no mail goes out" \
  eval '[ "$unit_rc" = 0 ] && [ ! -e "$w/mails" -o ! -s "$w/mails" ]'

# mutt's query_command, as mutt runs it (%s the query), through khard on the synced folder.
query=$(sed -n 's/^set query_command = "\(.*\)"$/\1/p' "$HOME/.muttrc")
require "the .muttrc sets query_command" test -n "$query"
sh -c "${query//%s/ann}" >"$w/query" 2>"$w/query-err"
expect "mutt's query finds Ann's address on the phone's card: $(cat "$w/query" "$w/query-err")" \
  grep -qP '^ann@example.org\tAnn Lee\t' "$w/query"

# khal's birthdays calendar on the same folder: the phone's card and the one the book added.
khal list --format '{start-date} {title}' 2026-03-05 7d >"$w/khal" 2>&1
expect "khal lists Ann's birthday from the phone's card: $(cat "$w/khal")" \
  grep -qx "2026-03-06 Ann Lee's 30th birthday" "$w/khal"
expect "and Max's from the card the sync wrote" grep -qx "2026-03-09 Max Doe's 46th birthday" "$w/khal"

finish "daily loop: all checks passed"
