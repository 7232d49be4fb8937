#!/usr/bin/env bash
# Makes the seed books of the data file fuzz target with the test book maker.
# Usage: fuzz/make_seeds.sh BUILD_FOLDER   (a build that has tests/kinfolio_mkbook)
set -euo pipefail
mkbook="$1/tests/kinfolio_mkbook"
out="$(cd "$(dirname "$0")" && pwd)/corpus/load"
mkdir -p "$out"
: >"$out/no-records.dat"
"$mkbook" "$out/header-only.dat" </dev/null
echo 'Lee|Ann|5|3|1996|1 Long Street|Hilltop|2040|555 1234|555 9876|Happy birthday' |
  "$mkbook" "$out/one-person.dat"
printf 'Lee|Ann|5|3|1996\n~Gone|Kim|1|1|1970\nSmith|John|7|3|1986\n~Away|Bo|31|12|0\nAbel|Cy|0|0|0\n' |
  "$mkbook" "$out/free-slots.dat"
for i in $(seq 1 255); do
  echo "Person$((i * 37 % 255))|N$i|$((i % 31 + 1))|$((i % 12 + 1))|$((1900 + i))"
done | "$mkbook" "$out/full-book.dat"
{
  for i in $(seq 1 80); do echo "Kept$i|A|$((i % 28 + 1))|$((i % 12 + 1))|1980"; done
  for i in $(seq 1 175); do echo "~Dropped$i|B|1|1|1970"; done
} | "$mkbook" "$out/full-stack.dat"
for i in $(seq 1 20); do
  echo "Same|Name|$((i % 3 + 1))|$((i % 2 + 1))|$((2000 + i % 4))"
done | "$mkbook" "$out/equal-keys.dat"
