# Run in a tmux pane by start_in_pane: pane.sh DIR PROGRAM ARGS...
# Notes the terminal settings before and after, the program's pid and standard error, and its exit
# code last (so that rc appearing means the run is over); the shell's note of a crash goes to the
# terminal. Then keeps the pane open.
dir=$1
shift
stty -a >"$dir/before"
sh -c 'echo $$ >"$0/pid"; exec "$@" 2>"$0/err"' "$dir" "$@"
rc=$?
stty -a >"$dir/after"
echo $rc >"$dir/rc"
exec sleep 300
