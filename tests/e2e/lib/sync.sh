# What the sync's tests share: their work folder; a Radicale server on 127.0.0.1 with one address
# book and vdirsyncer pairing it with the folder $dir, in the work folder $w and ended with the
# script; the phone played by plain HTTP; Kinfolio's sync of $dir with the book $book; /I in
# tmux. Sourced after lib/common.sh.

# sync_work TOOL...: skips the script unless each TOOL is installed; the work folder $w with its
# own HOME, the book $w/book.dat; $bin and $dump_tool.
sync_work() {
  bin=${KINFOLIO_BIN:?}
  dump_tool=${KINFOLIO_TOOLS:?}/kinfolio_dumpbook
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || {
      echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
      exit 0
    }
  done
  make_work_dir
  w=$WORK
  unset KINFOLIO NO_COLOR
  export HOME=$w/home XDG_CONFIG_HOME=$w/home/.config XDG_DATA_HOME=$w/home/.local/share
  mkdir -p "$HOME"
  book=$w/book.dat
}

# carddav_setup TOOL...: sync_work, the phone's cards and the server's copies, the folder $dir,
# the server and vdirsyncer (its conflict_resolution $resolution, "b wins" unless set).
carddav_setup() {
  sync_work "$@"
  mkdir -p "$w/cards" "$w/server"
  dir=$w/contacts/phone
  mkdir -p "$dir"
  start_carddav
}

# start_carddav: Radicale with the address book $url, vdirsyncer configured for it (vsync).
start_carddav() {
  # --- Radicale: its own configuration and storage, no password check, one address book.
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  cat >"$w/radicale.conf" <<EOF
[server]
hosts = 127.0.0.1:$port
[auth]
type = none
[rights]
type = authenticated
[storage]
filesystem_folder = $w/radicale
[web]
type = none
[logging]
level = warning
EOF
  radicale --config "$w/radicale.conf" >"$w/radicale.log" 2>&1 &
  radicale_pid=$!
  on_exit "kill $radicale_pid; wait $radicale_pid"
  url=http://127.0.0.1:$port/phone/book/
  # The server answers once it listens; it has 20 s for its start.
  up=
  for _ in $(seq 200); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && { up=1; break; }
    kill -0 "$radicale_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$up" ] || { cat "$w/radicale.log"; fail "Radicale did not start"; finish; }
  code=$(curl -s -o /dev/null -w '%{http_code}' -u phone:phone -X MKCOL "$url" \
    -H 'Content-Type: application/xml' --data '<?xml version="1.0" encoding="utf-8"?>
<mkcol xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav"><set><prop>
<resourcetype><collection/><C:addressbook/></resourcetype><displayname>Phone</displayname>
</prop></set></mkcol>')
  require "the address book is made on the server" [ "$code" = 201 ]

  # --- vdirsyncer, configured in the work folder.
  local conflict=${resolution:-'"b wins"'}
  export VDIRSYNCER_CONFIG=$w/vdirsyncer.conf
  cat >"$VDIRSYNCER_CONFIG" <<EOF
[general]
status_path = "$w/vdirsyncer-status/"

[pair phone]
a = "phone_local"
b = "phone_remote"
collections = null
conflict_resolution = $conflict

[storage phone_local]
type = "filesystem"
path = "$dir"
fileext = ".vcf"

[storage phone_remote]
type = "carddav"
url = "$url"
username = "phone"
password = "phone"
EOF
  vdirsyncer discover </dev/null >"$w/vdirsyncer.log" 2>&1
  require "vdirsyncer discovers the address book" grep -q '"book"' "$w/vdirsyncer.log"
  vsync() { vdirsyncer sync >>"$w/vdirsyncer.log" 2>&1; }
}

# --- The phone's side: cards in $w/cards, the server's copies in $w/server.
put() { # put UID: the card of $w/cards/UID.vcf to the server
  code=$(curl -s -o /dev/null -w '%{http_code}' -u phone:phone -X PUT \
    -H 'Content-Type: text/vcard; charset=utf-8' --data-binary "@$w/cards/$1.vcf" "$url$1.vcf")
  [ "$code" = 201 ] || [ "$code" = 204 ]
}
get() { # get UID: the server's card in $w/server/UID.vcf; false when the server has none
  code=$(curl -s -o "$w/server/$1.vcf" -w '%{http_code}' -u phone:phone "$url$1.vcf")
  [ "$code" = 200 ]
}
no_card() { ! get "$1"; }
delete() {
  code=$(curl -s -o /dev/null -w '%{http_code}' -u phone:phone -X DELETE "$url$1.vcf")
  [ "$code" = 200 ] || [ "$code" = 204 ]
}
# lines_of UID NAME: the unfolded lines of the server's card that begin with NAME.
lines_of() {
  python3 - "${CARD_DIR:-$w/server}/$1.vcf" "$2" <<'PY'
import sys
text = open(sys.argv[1], newline="").read().replace("\r\n ", "").replace("\n ", "")
for line in text.splitlines():
    if line.upper().startswith(sys.argv[2].upper()):
        print(line)
PY
}

# --- Kinfolio.
ksync() { # ksync [ARGS]: the sync, its output in $w/out and $w/err, its status in rc
  "$bin" --sync "$dir" "/F$book" "$@" >"$w/out" 2>"$w/err"
  rc=$?
}
summary_is() { # summary_is "a b c d e f g": the counts of the summary line, rc 0
  local n
  read -r -a n <<<"$1"
  local want="${n[0]} added to the book, ${n[1]} changed in the book, ${n[2]} removed from the book, ${n[3]} added to the folder, ${n[4]} changed in the folder, ${n[5]} removed from the folder, ${n[6]} left out, ${n[7]:-$((n[2] + n[5]))} put in the trash"
  [ "$rc" = 0 ] && [ "$(tail -n 1 "$w/out")" = "$want" ] ||
    { echo "rc $rc, summary: $(tail -n 1 "$w/out")"; cat "$w/err"; false; }
}
person() { "$dump_tool" "$book" | sed -n 's/^item [0-9]* //p' | grep -F -- "$1"; }
has_person() { [ "$(person "$1" | wc -l)" = 1 ] && person "$1" | grep -qF -- "$2"; }
no_person() { ! person "$1" >/dev/null; }
people() { "$dump_tool" "$book" | grep -c '^item '; }
dir_file_of() { grep -l "^UID:$1" "$dir"/*.vcf 2>/dev/null | head -n 1; }

# --- /I in tmux (after tmux_server).
run=0
start_book() {
  run=$((run + 1))
  S=run$run
  D=$w/$S
  start_in_pane "$S" "$D" "$bin" /I "/F$book"
  wait_for_text -v "$S" "Record" 2 >/dev/null
}
keys() { send_keys "$S" "$@"; }
quit_book() {
  keys q
  wait_for_end "$D" && exit_code_is "$D" 0
}
# find_person LAST: FIND, then NEXT until LAST is shown.
find_person() {
  local i
  keys f
  wait_for_text -v "$S" "KEY: Last-Firstname" 2 >/dev/null || return 1
  for i in $(seq 20); do
    wait_for_text -s 1 "$S" "Lastname:  $1" 6 && return 0
    keys n
  done
  return 1
}
# in_book COMMAND...: COMMAND in a /I run of the book, then QUIT.
in_book() {
  start_book
  "$@" || {
    screen_text "$S"
    tmx kill-session -t "$S"
    wait_for_end "$D"
    return 1
  }
  quit_book
}
# add_person LAST FIRST PHONE: ADD in /I of a person with that home phone, born 6/7/1999.
add_person() {
  keys a
  wait_for_text -v "$S" "F2-Add Record" 23 >/dev/null || return 1
  keys "$1" Tab "$2" Tab Tab Tab 12345 Tab "$3" Tab Tab 6 Tab 7 Tab 1999 F2
  wait_for_text -v "$S" "Records" 2 >/dev/null || return 1
  keys Escape
  wait_for_text -v "$S" "ADD - Add a new record" 24 >/dev/null
}
# delete_person LAST: DELETE of LAST in /I.
delete_person() {
  find_person "$1" && keys d && wait_for_text -v "$S" "Delete current record" 25 >/dev/null &&
    keys y && wait_for_text -v "$S" "DELETE - " 24 >/dev/null && keys e &&
    wait_for_text -v "$S" "FIND - Find or update" 24 >/dev/null
}

# khard_setup BOOK [FOLDER [EDITOR]]: $w/khard.conf for khard on FOLDER ($dir when not given), the
# address book named BOOK; its editor EDITOR, else one that sets the note of the card khard edits
# to "edited in khard".
khard_setup() {
  local editor=${3:-$w/edit-note}
  if [ -z "${3:-}" ]; then
    cat >"$w/edit-note" <<'SCRIPT'
#!/bin/sh
sed -i 's/^Note:.*/Note: edited in khard/' "$1"
SCRIPT
    chmod +x "$w/edit-note"
  fi
  cat >"$w/khard.conf" <<CONF
[addressbooks]
[[$1]]
path = ${2:-$dir}

[general]
default_action = list
editor = $editor
merge_editor = /bin/false

[vcard]
preferred_version = 3.0
CONF
}
