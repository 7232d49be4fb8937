#!/usr/bin/env bash
# Times the birthday report of the built program on a full book of 255 people, for 7 and 255
# days ahead, beside /bin/true and beside two Debian reminder programs given the same people,
# and reports the peak resident memory of each. Usage: bench/reminder.sh [BUILD-DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}

. "$here/bench/lib.sh"
need_tools hyperfine:hyperfine birthday:birthday remind:remind /usr/bin/time:time python3:python3

build_kinfolio "$here" "$build"

make_people "$work/people.txt"
"$build/tests/kinfolio_mkbook" "$work/book.dat" "$work/people.txt"
months=(x Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
while IFS='|' read -r last first day month year _; do
  printf '%s %s=%02d/%02d/%04d bd\n' "$first" "$last" "$day" "$month" "$year" >>"$work/birthdays"
  for n in 7 255; do
    printf 'REM %d %s +%d MSG %s %s has a birthday %%b.\n' "$day" "${months[$month]}" "$n" "$first" "$last" >>"$work/remind$n"
  done
done <"$work/people.txt"

echo "Lines written for 7 days ahead on $(date +%F):"
printf '  kinfolio %s, birthday %s, remind %s\n' \
  "$("$bin" "/F$work/book.dat" /D7 | wc -l)" \
  "$(birthday -f "$work/birthdays" -W 7 -M 7 | wc -l)" \
  "$(remind -q "$work/remind7" | wc -l)"
echo

# In rounds of 50 runs of each command in turn, so that a change in the machine's load falls on
# all of them alike; the table is the last round's, the medians below are of every round.
runs=${KINFOLIO_BENCH_RUNS:-1000}
for round in $(seq 1 $(((runs + 49) / 50))); do
  hyperfine -N --warmup 5 --runs 50 --style basic --export-markdown "$work/times.md" \
    --export-json "$work/times$round.json" \
    -n "kinfolio /D7" "$bin /F$work/book.dat /D7" \
    -n "kinfolio /D255" "$bin /F$work/book.dat /D255" \
    -n "/bin/true" "/bin/true" \
    -n "birthday -W 7" "birthday -f $work/birthdays -W 7 -M 7" \
    -n "birthday -W 255" "birthday -f $work/birthdays -W 255 -M 255" \
    -n "remind +7" "remind -q $work/remind7" \
    -n "remind +255" "remind -q $work/remind255" >/dev/null 2>&1
done
cat "$work/times.md"
echo
# Medians of all rounds, which a busy machine's stray slow runs move far less than means.
python3 - "$work"/times[0-9]*.json <<'EOF'
import collections, json, statistics, sys
times = collections.defaultdict(list)
for name in sys.argv[1:]:
    for result in json.load(open(name))['results']:
        times[result['command']] += result['times']
median = {command: statistics.median(values) * 1000 for command, values in times.items()}
for days in ('7', '255'):
    k = median['kinfolio /D' + days]
    print('kinfolio /D%s: median %.3f ms = %.2fx /bin/true (%.3f ms), %.2fx birthday -W %s (%.3f ms), '
          '%.2fx remind +%s (%.3f ms)' % (
              days, k, k / median['/bin/true'], median['/bin/true'],
              k / median['birthday -W ' + days], days, median['birthday -W ' + days],
              k / median['remind +' + days], days, median['remind +' + days]))
EOF
echo

# Peak resident set size of 40 runs each (it varies with address layout): median and largest.
peak() {
  for _ in $(seq 1 40); do
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1
  done | sort -n | awk '{ kb[NR] = $1 } END { printf "%d | %d", kb[int((NR + 1) / 2)], kb[NR] }'
}
echo "| Command | Peak RSS median (KiB) | largest (KiB) |"
echo "|:---|---:|---:|"
echo "| kinfolio /D7 | $(peak "$bin" "/F$work/book.dat" /D7) |"
echo "| kinfolio /D255 | $(peak "$bin" "/F$work/book.dat" /D255) |"
echo "| /bin/true | $(peak /bin/true) |"
echo "| birthday -W 7 | $(peak birthday -f "$work/birthdays" -W 7 -M 7) |"
echo "| birthday -W 255 | $(peak birthday -f "$work/birthdays" -W 255 -M 255) |"
echo "| remind +7 | $(peak remind -q "$work/remind7") |"
echo "| remind +255 | $(peak remind -q "$work/remind255") |"
