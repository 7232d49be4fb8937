#!/usr/bin/env bash
# Times the interactive mode of the built program in an 80x25 pseudo-terminal: start on a full
# book of 255 people, draw the main screen, quit on Q; beside Debian's abook started on the same
# 255 people and quit the same way. Reports wall time and peak resident memory of each, and the
# bytes sent to the terminal while FIND steps NEXT through the whole book.
# Usage: bench/interactive.sh [BUILD-DIR]   (KINFOLIO_BENCH_RUNS sets the runs, default 300)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-interactive}
runs=${KINFOLIO_BENCH_RUNS:-300}

. "$here/bench/lib.sh"
need_tools abook:abook python3:python3

build_kinfolio "$here" "$build"

make_people "$work/people.txt"
"$build/tests/kinfolio_mkbook" "$work/book.dat" "$work/people.txt"
{
  printf '# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n'
  n=0
  while IFS='|' read -r last first day month year street suburb post home office note; do
    printf '[%d]\nname=%s %s\nemail=%s.%s@example.org\naddress=%s\ncity=%s\nzip=%s\n' \
      "$n" "$first" "$last" "$first" "$last" "$street" "$suburb" "$post"
    printf 'phone=%s\nworkphone=%s\nanniversary=%04d-%02d-%02d\nnotes=%s\n\n' \
      "$home" "$office" "$year" "$month" "$day" "$note"
    n=$((n + 1))
  done <"$work/people.txt"
} >"$work/abook.txt"
mkdir -p "$work/home"

cat >"$work/drive.py" <<'EOF'
# Runs a program in an 80x25 pseudo-terminal, answering what it draws with keys.
import fcntl, os, select, statistics, struct, sys, termios, time

def run(argv, steps, env):
    """steps: (marker, keys) pairs: wait until the output since the last keys holds the
    marker (with marker None: some output, then 20 ms of quiet), then send the keys. Returns
    seconds, peak RSS in KiB and the bytes of output before each step's keys."""
    start = time.perf_counter()
    fd, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 0, 0))
    name = os.ttyname(slave)
    # A new session whose first terminal opened becomes its controlling terminal.
    pid = os.posix_spawn(argv[0], argv, env, setsid=True, file_actions=[
        (os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0),
        (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)])
    os.close(slave)
    seen, i, sizes = b'', 0, []
    while True:
        quiet = i < len(steps) and steps[i][0] is None and seen
        ready, _, _ = select.select([fd], [], [], 0.02 if quiet else 10)
        if not ready:
            if not quiet:
                raise SystemExit('no output for 10 s from %s at step %d' % (argv[0], i))
            data = None
        else:
            try:
                data = os.read(fd, 65536)
            except OSError:
                break
            if not data:
                break
            seen += data
        while i < len(steps) and (
                (steps[i][0] is None and data is None) or
                (steps[i][0] is not None and steps[i][0] in seen)):
            sizes.append(len(seen))
            os.write(fd, steps[i][1])
            seen, i, data = b'', i + 1, b''
    _, _, usage = os.wait4(pid, 0)
    os.close(fd)
    return time.perf_counter() - start, usage.ru_maxrss, sizes

def peak(argv, steps, env, runs, rss_file):
    """Peak memory through /usr/bin/time, whose own small image is all that the program's
    figure can include besides the program itself."""
    peaks = []
    for _ in range(max(runs // 10, 5)):
        run(['/usr/bin/time', '-f', '%M', '-o', rss_file] + argv, steps, env)
        with open(rss_file) as f:
            peaks.append(int(f.read().split()[-1]))
    return peaks

def row(name, times, peaks):
    times = sorted(times)
    print('| %s | %.2f | %.2f | %.2f | %d | %d |' % (
        name, statistics.median(times), statistics.mean(times), times[int(len(times) * 0.95)],
        statistics.median(peaks), max(peaks)))

mode, runs = sys.argv[1], int(sys.argv[2])
env = dict(os.environ, TERM='xterm-256color', LANG='C.UTF-8', LC_ALL='C.UTF-8')
env.pop('NO_COLOR', None)
kinfolio = [sys.argv[3], '/I', '/F' + sys.argv[4]]
abook = ['/usr/bin/abook', '-C', '/dev/null', '-f', sys.argv[5]]
env_abook = dict(env, HOME=sys.argv[6])
menu = b'birthday data base.'
if mode == 'time':
    print('| Program | median (ms) | mean (ms) | p95 (ms) | peak RSS median (KiB) | largest (KiB) |')
    print('|:---|---:|---:|---:|---:|---:|')
    rss_file = os.path.join(sys.argv[6], 'rss')
    cases = [(kinfolio, [(menu, b'q')], env), (abook, [(b'Last020', b'q')], env_abook),
             (['/bin/echo', 'ready'], [], env)]
    # One run of each in turn, so that a change in the machine's load falls on all of them.
    times = [[], [], []]
    for _ in range(runs):
        for case, into in zip(cases, times):
            into.append(run(*case)[0] * 1000)
    k_peaks = peak(*cases[0], runs, rss_file)
    a_peaks = peak(*cases[1], runs, rss_file)
    row('kinfolio /I, 255 people', times[0], k_peaks)
    row('abook, 255 people', times[1], a_peaks)
    k = statistics.median(times[0]), statistics.median(k_peaks)
    a = statistics.median(times[1]), statistics.median(a_peaks)
    floor = statistics.median(times[2])
    print()
    print('kinfolio takes %.1f%% of the time of abook and %.1f%% of its peak memory' % (
        100 * k[0] / a[0], 100 * k[1] / a[1]))
    print('the pty and process start of /bin/echo alone take %.2f ms; beyond that, kinfolio '
          'takes %.1f%% of the time of abook' % (floor, 100 * (k[0] - floor) / (a[0] - floor)))
else:
    steps = [(menu, b'f'), (b'KEY: Last-Firstname', b'n')]
    steps += [(None, b'n')] * 254
    steps += [(None, b'e'), (None, b'q')]
    _, _, sizes = run(kinfolio, steps, env)
    first_screen = sizes[0]
    per_step = sizes[2:257]
    print('bytes to the terminal: main screen %d, FIND %d; each NEXT: min %d, median %d, max %d, '
          'all 255 steps %d' % (first_screen, sizes[1], min(per_step),
                                statistics.median(per_step), max(per_step), sum(per_step)))
EOF

echo "Start on 255 people, draw the main screen, quit on Q ($runs runs each, 80x25 pty):"
echo
python3 "$work/drive.py" time "$runs" "$bin" "$work/book.dat" "$work/abook.txt" "$work/home"
echo
python3 "$work/drive.py" steps 1 "$bin" "$work/book.dat" "$work/abook.txt" "$work/home"
