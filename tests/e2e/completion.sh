#!/usr/bin/env bash
# The bash completion, loaded by bash-completion from share/bash-completion/completions into an
# interactive bash in tmux, and asked with readline's possible-completions (M-?) as a user asks
# with Tab: the DOS options, the long options and their values, files after /F and after
# --import=FORMAT, folders after --sync, nothing after --; Tab fills in what is unique. Every
# long option that --help names is offered.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
bin=${KINFOLIO_BIN:?}
src=${KINFOLIO_SOURCE:?}
make_work_dir
w=$WORK
loader=/usr/share/bash-completion/bash_completion
require "bash-completion is installed (scripts/deps.sh)" test -f "$loader"

mkdir -p "$w/files/sub" "$w/share/bash-completion/completions"
cp "$src/packaging/kinfolio.bash-completion" "$w/share/bash-completion/completions/kinfolio"
touch "$w/files/a.vcf" "$w/files/b.csv"
# No question before a long list, no pager, no colours: the listing as it is.
printf '%s\n' 'set completion-query-items 0' 'set page-completions off' 'set colored-stats off' \
  'set mark-directories on' >"$w/inputrc"
tmux_server completion
start_session bash "env -i HOME=$w TERM=screen INPUTRC=$w/inputrc PS1='\$ ' bash --norc --noprofile -i"
require "bash starts" wait_for_text -x bash '$' 1
# bash-completion finds the completion by the command's name where the install puts it.
send_keys bash -l "XDG_DATA_DIRS=$w/share && . $loader && cd $w/files && echo READY"
send_keys bash Enter
require "the completion loads" wait_for_text -x bash READY

# offered LINE: the completions bash lists for the end of LINE, sorted, one line, blanks
# between; the line itself is taken back unrun.
offered() {
  send_keys bash C-l
  send_keys bash -l "$1"
  send_keys bash M-? C-u
  send_keys bash -l "echo DONE"
  send_keys bash Enter
  wait_for_text -x bash DONE || { echo "no answer for '$1'"; return; }
  # The rows between the line typed and the next prompt are the listing; with nothing to list,
  # the line typed was taken back at once and its row holds the echo.
  screen_text bash | awk '/^\$ echo DONE$/ { exit } NR > 1 { print }' | tr -s ' ' '\n' |
    sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
}

while IFS='|' read -r line want; do
  got=$(offered "$line")
  check "'$line' offers '$want', not '$got'" [ "$got" = "$want" ]
done <<'EOF'
kinfolio |--dry-run --export= --follow= --force-delete --help --import= --quiet --sync= --version /B /D /F /I
kinfolio --|--dry-run --export= --follow= --force-delete --help --import= --quiet --sync= --version
kinfolio --q|--quiet
kinfolio --f|--follow= --force-delete
kinfolio --fo|--follow= --force-delete
kinfolio --follow=|all birthdays group:
kinfolio --sync=sub --follow |all birthdays group:
kinfolio /|/B /D /F /I
kinfolio /F|/Fa.vcf /Fb.csv /Fsub
kinfolio /D3 /fs|/fsub
kinfolio --export=|csv ics vcard
kinfolio --exp |csv ics vcard
kinfolio --import |csv vcard
kinfolio --import=csv |a.vcf b.csv sub/
kinfolio --imp vcard |a.vcf b.csv sub/
kinfolio --import=vcard a.vcf --|--dry-run --export= --follow= --force-delete --help --import= --quiet --sync= --version
kinfolio --sync=|sub/
kinfolio --sync |sub/
kinfolio /D7 -- |
EOF

# completed LINE: the line after one Tab, with a # typed after it.
completed() {
  send_keys bash C-l
  send_keys bash -l "$1"
  send_keys bash Tab
  send_keys bash -l "#"
  wait_for_text bash "#" 1 && row bash 1
  send_keys bash C-u
}
# Tab fills in what is unique: a value that follows in the same word without a blank.
while IFS='|' read -r line want; do
  got=$(completed "$line")
  check "Tab after '$line' gives '$want', not '$got'" [ "$got" = "$want" ]
done <<'EOF'
kinfolio --exp|$ kinfolio --export=#
kinfolio --export=v|$ kinfolio --export=vcard #
kinfolio --qu|$ kinfolio --quiet #
kinfolio /D3 /F|$ kinfolio /D3 /F#
kinfolio --sync s|$ kinfolio --sync sub/#
kinfolio --import=csv a|$ kinfolio --import=csv a.vcf #
EOF

# Every long option of --help, whole or shortened, is among those offered.
all=$(offered "kinfolio --")
for word in $("$bin" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  found=
  for option in $all; do [[ $option == "$word"* ]] && found=1; done
  check "--help names $word, which the completion offers" [ -n "$found" ]
done

finish "completion: all checks passed"
