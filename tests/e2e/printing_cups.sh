#!/usr/bin/env bash
# Printing to a real CUPS spooler, through the real program in tmux with KINFOLIO_PRINTER unset:
# a cupsd of the script's own (its own configuration and spool in the work folder, listening only
# on its own socket and on 127.0.0.1 at a free port, reached through CUPS_SERVER) with a cups-pdf
# queue as its default, which keeps the job files. A print from LIST arrives as valid UTF-8 with
# the book's letters right, one form feed per page and no line ending in a blank; with page
# lengths 30, 66 and 70 the PDF has as many pages as the listing and each sheet holds one page's
# whole blocks; "Hit any key to continue" shows the request id. With the queue missing
# (`|lp -d nosuch`), lp missing from PATH and cupsd stopped, 003 is shown and then lp's own line,
# the program goes on and the book keeps its bytes.
set -u
export LC_ALL=C.UTF-8
unset NO_COLOR KINFOLIO KINFOLIO_PRINTER

. "$(dirname "$0")/lib/common.sh"
BIN=${KINFOLIO_BIN:?}
make_work_dir
tmux_server cups

# cups-pdf runs as root only (cupsd starts a backend that only root may run as root), and writes
# where its configuration for the queue says.
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: not root: cups-pdf cannot write PDFs, so no print through CUPS is tried"
  finish
fi
for tool in cupsd:cups-daemon lpadmin:cups-client lp:cups-client lpstat:cups-client \
  pdfinfo:poppler-utils pdftotext:poppler-utils; do
  have "${tool%%:*}" "${tool#*:}" || {
    echo "SKIP: ${tool%%:*} is missing (apt-get install ${tool#*:}): no print through CUPS is tried"
    finish
  }
done
[ -x /usr/lib/cups/backend/cups-pdf ] ||
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq printer-driver-cups-pdf >/dev/null 2>&1 ||
  true
[ -x /usr/lib/cups/backend/cups-pdf ] || {
  echo "SKIP: the cups-pdf backend is missing (apt-get install printer-driver-cups-pdf)"
  finish
}

# --- The spooler. The work folder must be open to cupsd's filters, which run as user lp.
chmod 755 "$WORK"
C=$WORK/cups
mkdir -p "$C/etc" "$C/spool/tmp" "$C/cache" "$C/state" "$C/log" "$C/pdf" "$WORK/home" "$WORK/no-lp"
QUEUE=kinfolio-test-$$
SOCKET=$C/cups.sock
port=
for try in $(seq 50); do
  candidate=$((20000 + RANDOM % 40000))
  if [ -z "$(ss -Hltn "sport = :$candidate")" ]; then port=$candidate; break; fi
done
require "a free port on 127.0.0.1" test -n "$port"
cat >"$C/etc/cupsd.conf" <<EOF
Listen 127.0.0.1:$port
Listen $SOCKET
Browsing Off
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
LogLevel info
MaxLogSize 0
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow 127.0.0.1
  Allow @LOCAL
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$C/etc/cups-files.conf" <<EOF
ServerRoot $C/etc
RequestRoot $C/spool
TempDir $C/spool/tmp
CacheDir $C/cache
StateDir $C/state
ErrorLog $C/log/error_log
AccessLog $C/log/access_log
PageLog $C/log/page_log
Printcap $C/printcap
EOF
# cups-pdf reads the configuration of a queue named by its device URI from /etc/cups only: this
# one file of the script's own is removed at the end.
CUPS_PDF_CONF=/etc/cups/cups-pdf-$QUEUE.conf
printf 'Out %s\nAnonDirName %s\nSpool %s\nLabel 2\n' "$C/pdf" "$C/pdf" \
  "$C/cups-pdf-spool" >"$CUPS_PDF_CONF"
on_exit 'rm -f "$CUPS_PDF_CONF"'

export CUPS_SERVER=$SOCKET
cupsd -f -c "$C/etc/cupsd.conf" -s "$C/etc/cups-files.conf" >"$C/log/cupsd.out" 2>&1 &
CUPSD=$!
on_exit 'stop_cupsd'

# Ends cupsd and waits until it is gone.
stop_cupsd() {
  kill "$CUPSD" 2>/dev/null || return 0
  wait "$CUPSD" 2>/dev/null
  return 0
}
# Waits up to 10 s until the command succeeds.
wait_until() {
  local i
  for i in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
scheduler_running() { lpstat -r 2>/dev/null | grep -qx "scheduler is running"; }

require "cupsd runs" wait_until scheduler_running
require "the cups-pdf queue is added" lpadmin -p "$QUEUE" -v "cups-pdf:/$QUEUE" -E \
  -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
require "it is the default" lpadmin -d "$QUEUE"
require "lp sees it as the default" eval 'lpstat -d | grep -q "$QUEUE"'
echo "cupsd on $SOCKET and 127.0.0.1:$port, queue $QUEUE"

# --- The book: 30 people, among them four whose names code page 437 writes beyond ASCII.
{
  printf 'M\201ller|Hans|3|4|1950|Bahnhofstra\341e 1|Z\201rich|8001\n'
  printf 'Dupont|H\202l\212ne|5|6|1960|1 rue de la Paix|Paris|75001\n'
  printf 'Garc\241a|Jos\202|7|8|1970|Calle Mayor 2|Madrid|28013\n'
  printf 'Puig|N\243ria|9|10|1980|Carrer Gran 3|Girona|17001\n'
  for n in $(seq 10 35); do echo "Name$n|First|1|1|1970|$n Long Road|Kew|3101|03 9555 01$n"; done
} | make_book "$WORK/book.dat"

# Starts session NAME running kinfolio /I on a copy of the book, KINFOLIO_PRINTER unset unless a
# second word gives it, with PATH as given by a third.
start() {
  local name=$1 printer=${2-} path=${3:-$PATH}
  mkdir -p "$WORK/$name"
  cp "$WORK/book.dat" "$WORK/$name/book.dat"
  if [ -n "$printer" ]; then
    start_in_pane "$name" "$WORK/$name" env HOME="$WORK/home" TERM=xterm-256color \
      CUPS_SERVER="$SOCKET" PATH="$path" KINFOLIO_PRINTER="$printer" "$BIN" /I "/F$WORK/$name/book.dat"
  else
    start_in_pane "$name" "$WORK/$name" env -u KINFOLIO_PRINTER HOME="$WORK/home" \
      TERM=xterm-256color CUPS_SERVER="$SOCKET" PATH="$path" "$BIN" /I "/F$WORK/$name/book.dat"
  fi
}
wait_for() { wait_for_text -v -s 10 "$@"; }
# Prints LIST by name with page length LENGTH (the other values left at their defaults).
print_by_name() {
  local s=$1 length=$2
  wait_for "$s" "030 Records" 2 >/dev/null && send_keys "$s" L &&
    wait_for "$s" "LASTNAME - Sort output by lastname." 24 >/dev/null && send_keys "$s" L &&
    wait_for "$s" "SCREEN - Send output to screen." 24 >/dev/null && send_keys "$s" P &&
    wait_for "$s" "F2-Accept Setup" 23 >/dev/null && send_keys "$s" "$length" F2 &&
    wait_for "$s" "Turn printer on & allign page." 25 >/dev/null && send_keys "$s" Y
}
# Leaves the listing's last key wait and QUITs; the program must end normally, book unchanged.
quit_checks() {
  local s=$1
  send_keys "$s" x
  expect "$s: back at the main menu" wait_for "$s" "LIST - List records to the screen or printer." 24
  send_keys "$s" q
  expect "$s: the program ends normally" eval 'wait_for_end "$WORK/$s" 10 && exit_code_is "$WORK/$s" 0'
  expect "$s: the book keeps its bytes" cmp -s "$WORK/book.dat" "$WORK/$s/book.dat"
}

# The lines of page K (1-based) of a job file, without their CR LF.
job_page() { awk -v RS='\f' -v k="$2" 'NR == k' "$1" | tr -d '\r'; }
# Every line of the file ends with CR LF (the form feeds that end the pages aside).
lines_end_in_cr_lf() { [ "$(tr -d '\f' <"$1" | grep -vc $'\r$')" = 0 ]; }
# Non-blank lines of a text.
filled_lines() { grep -c '[^[:space:]]'; }

# --- Successful prints at three page lengths. With the margins 4 and 4, a page holds
# (length - 12) div 9 rows of two blocks.
for length in 30 66 70; do
  s=print-$length
  start "$s"
  print_by_name "$s" "$length"
  expect "$s: the print ends with Hit any key to continue" \
    wait_for "$s" "Hit any key to continue  request id is $QUEUE-" 25
  answer=$(row "$s" 25)
  echo "$s: row 25 reads: $answer"
  job=$(printf '%s\n' "$answer" | sed -n "s/.*request id is $QUEUE-\([0-9]*\).*/\1/p")
  require "$s: the request id holds the job number" test -n "$job"
  completed() { lpstat -W completed -o "$QUEUE" | grep -q "^$QUEUE-$job "; }
  expect "$s: the job is completed" wait_until completed
  file=$C/spool/$(printf 'd%05d-001' "$job")
  pdf_of_job() { pdf=$(find "$C/pdf" -name "*-job_$job.pdf" | head -n 1); [ -n "$pdf" ]; }
  expect "$s: the job file is kept" test -s "$file"
  expect "$s: the PDF is written" wait_until pdf_of_job
  expect "$s: the PDF is named after the job's title" \
    eval 'case ${pdf##*/} in Kinfolio__name_sorted_list*) true ;; *) false ;; esac'
  quit_checks "$s"

  rows=$(((length - 12) / 9))
  pages=$(((30 + 2 * rows - 1) / (2 * rows)))
  feeds=$(tr -cd '\f' <"$file" | wc -c)
  sheets=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
  echo "$s: $rows block rows a page, $pages pages expected; job file $(wc -c <"$file") bytes," \
    "$feeds form feeds; PDF $(basename "$pdf") with $sheets pages"
  expect "$s: the job file is valid UTF-8" iconv -f UTF-8 -t UTF-8 -o /dev/null "$file"
  for name in "LASTNAME:   Müller" "FIRSTNAME:  Hélène" "LASTNAME:   García" "FIRSTNAME:  Núria" \
    "STREET:     Bahnhofstraße 1" "SUBURB:     Zürich"; do
    check "$s: the job file holds '$name'" grep -qF "$name" "$file"
  done
  expect "$s: one form feed per page, the last at the end" \
    eval '[ "$feeds" = "$pages" ] && [ "$(tail -c 1 "$file" | od -An -c | tr -d " ")" = "\\f" ]'
  expect "$s: no line ends in a blank" eval '! grep -q " \r\?$" "$file"'
  expect "$s: every line ends with CR LF" lines_end_in_cr_lf "$file"
  expect "$s: the PDF has as many pages as the listing" test "$sheets" = "$pages"
  # Each sheet shows what one page of the listing holds: its title, footing and whole blocks.
  split=0
  for k in $(seq "$pages"); do
    page=$(job_page "$file" "$k")
    lastnames=$(printf '%s\n' "$page" | grep -c "^LASTNAME:")
    birthdays=$(printf '%s\n' "$page" | grep -c "BIRTHDAY:")
    want=$(printf '%s\n' "$page" | filled_lines)
    got=$(pdftotext -f "$k" -l "$k" -layout "$pdf" - 2>/dev/null | filled_lines)
    [ "$lastnames" = "$birthdays" ] &&
      printf '%s\n' "$page" | grep -q "PAGE $k - NAME SORTED ITEM LIST - PAGE $k" &&
      [ "$want" = "$got" ] || {
      echo "$s: page $k: $lastnames LASTNAME lines, $birthdays BIRTHDAY lines, $want lines sent, $got on the sheet"
      split=1
    }
  done
  expect "$s: no block is split across pages" test "$split" = 0
done

# --- A disabled queue takes the job: its request id is the answer.
s=disabled
require "the queue is disabled" cupsdisable "$QUEUE"
start "$s"
print_by_name "$s" 66
expect "$s: the request id is shown" wait_for "$s" "Hit any key to continue  request id is $QUEUE-" 25
echo "$s: row 25 reads: $(row "$s" 25)"
quit_checks "$s"
expect "$s: the job waits in the queue" eval '[ -n "$(lpstat -o "$QUEUE")" ]'
cancel -a "$QUEUE"
cupsenable "$QUEUE"

# --- A queue that does not exist, and lp missing from PATH: 003, then lp's own line.
for case in "nosuch:|lp -d nosuch:lp: Error - The printer or class does not exist." \
  "no-lp::lp: No such file or directory"; do
  IFS=: read -r s printer line <<<"$case"
  if [ "$s" = no-lp ]; then start "$s" "" "$WORK/no-lp"; else start "$s" "$printer"; fi
  print_by_name "$s" 66
  expect "$s: 003 is shown" \
    wait_for "$s" "Error: [003] - Printer is not responding, any key to continue." 25
  send_keys "$s" x
  expect "$s: then lp's own line" wait_for "$s" "Hit any key to continue  $line" 25
  echo "$s: row 25 reads: $(row "$s" 25)"
  quit_checks "$s"
done

# --- cupsd stopped.
stop_cupsd
expect "cupsd is stopped" eval '! scheduler_running'
s=stopped
start "$s"
print_by_name "$s" 66
expect "$s: 003 is shown" \
  wait_for "$s" "Error: [003] - Printer is not responding, any key to continue." 25
send_keys "$s" x
expect "$s: then lp's own line" wait_for "$s" "Hit any key to continue  lp: " 25
echo "$s: row 25 reads: $(row "$s" 25)"
quit_checks "$s"

finish "all CUPS printing checks passed"
