#!/usr/bin/env bash
# Builds Kinfolio and runs every test, unit and end-to-end.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/deps.sh"
build="$here/build-test"
cmake -S "$here" -B "$build" -G Ninja >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
# Naming and unused code (.clang-tidy), at zero findings.
"$here/scripts/tidy.sh" "$build"

# The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer. Every report, also
# one from a program run inside tmux whose exit code nobody sees, goes to a file in $reports, and
# any such file fails the run. Built with clang where it is installed: with gcc's run-times the
# undefined-behaviour reports ignore log_path and reach only standard error and the exit code.
sanitize="$here/build-sanitize"
if command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$sanitize" -G Ninja -DKINFOLIO_SANITIZE=ON >/dev/null
else
  cmake -S "$here" -B "$sanitize" -G Ninja -DKINFOLIO_SANITIZE=ON >/dev/null
fi
cmake --build "$sanitize"
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
# verify_asan_link_order=0: the tests of dates run the program under faketime, whose preloaded
# library would otherwise come before the sanitizer runtime.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:verify_asan_link_order=0:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
status=0
ctest --test-dir "$sanitize" --output-on-failure -j "$(nproc)" || status=$?
if [ -n "$(ls -A "$reports")" ]; then
  echo "Sanitizer reports:" >&2
  for report in "$reports"/*; do cat "$report" >&2; done
  status=1
fi
[ "$status" -eq 0 ] || exit "$status"
unset ASAN_OPTIONS UBSAN_OPTIONS

# The fuzz targets, about a minute each, when clang is there (fuzz/README.md has longer runs).
# Each starts from a copy of its seed books, so the seeds in the tree stay as they are.
if command -v clang++ >/dev/null 2>&1; then
  fuzz="$here/build-fuzz"
  CC=clang CXX=clang++ cmake -S "$here" -B "$fuzz" -G Ninja -DKINFOLIO_FUZZ=ON -DKINFOLIO_TESTS=OFF >/dev/null
  targets=()
  for source in "$here"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
  cmake --build "$fuzz" --target "${targets[@]}"
  runs=$(mktemp -d)
  trap 'rm -rf "$reports" "$runs"' EXIT
  for target in "${targets[@]}"; do
    mkdir -p "$runs/$target/corpus"
    cp "$here/fuzz/corpus/${target%_fuzz}"/* "$runs/$target/corpus/" 2>/dev/null || true
    (cd "$runs/$target" && timeout 300 "$fuzz/fuzz/$target" -max_total_time=60 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$runs/$target/" corpus \
      >"$runs/$target/log" 2>&1; echo $? >"$runs/$target/status") &
  done
  wait
  for target in "${targets[@]}"; do
    if [ "$(cat "$runs/$target/status")" -ne 0 ]; then
      echo "Fuzz target $target found a fault:" >&2
      tail -n 60 "$runs/$target/log" >&2
      exit 1
    fi
    echo "$target: $(grep -E '^Done [0-9]+ runs' "$runs/$target/log")"
  done
else
  echo "clang++ is not installed: the fuzz targets are not run." >&2
fi
