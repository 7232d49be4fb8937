#!/usr/bin/env bash
# Builds Kinfolio and runs every test, unit and end-to-end. The last line says whether everything
# passed, and what failed otherwise.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

stage="installing the Debian packages the tests need"
passed=()
temporary=()
summary() {
  local status=$?
  [ ${#temporary[@]} -eq 0 ] || rm -rf "${temporary[@]}"
  echo
  if [ "$status" -eq 0 ]; then
    echo "test.sh: ALL PASSED: ${passed[*]}"
  else
    echo "test.sh: FAILED while ${stage}${passed:+ (passed before: ${passed[*]})}"
  fi
}
trap summary EXIT

# Runs the tests of a build folder; sets `tested` to how many ran.
run_tests() {
  local log="$1/ctest.log" status=0
  ctest --test-dir "$1" --output-on-failure -j "$(nproc)" 2>&1 | tee "$log" || status=$?
  tested=$(grep -oE 'out of [0-9]+' "$log" | tail -n 1 | grep -oE '[0-9]+' || echo 0)
  return "$status"
}

"$here/scripts/deps.sh"

# The program in the build type of ./run.sh and the package (MinSizeRel), every warning an error.
stage="building the tests (MinSizeRel)"
build="$here/build-test"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DKINFOLIO_WERROR=ON >/dev/null
cmake --build "$build"
stage="running the tests (MinSizeRel)"
run_tests "$build"
passed+=("$tested tests (MinSizeRel, no warnings);")
# Naming and unused code (.clang-tidy), at zero findings.
stage="checking the code with clang-tidy"
"$here/scripts/tidy.sh" "$build"
passed+=("clang-tidy without findings;")

# The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer. Every report, also
# one from a program run inside tmux whose exit code nobody sees, goes to a file in $reports, and
# any such file fails the run. Built with clang where it is installed: with gcc's run-times the
# undefined-behaviour reports ignore log_path and reach only standard error and the exit code.
stage="building the tests under the sanitizers"
sanitize="$here/build-sanitize"
if command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$sanitize" -G Ninja -DKINFOLIO_SANITIZE=ON >/dev/null
else
  cmake -S "$here" -B "$sanitize" -G Ninja -DKINFOLIO_SANITIZE=ON >/dev/null
fi
cmake --build "$sanitize"
reports=$(mktemp -d)
temporary+=("$reports")
# verify_asan_link_order=0: the tests of dates run the program under faketime, whose preloaded
# library would otherwise come before the sanitizer runtime.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:verify_asan_link_order=0:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
stage="running the tests under the sanitizers"
status=0
run_tests "$sanitize" || status=$?
if [ -n "$(ls -A "$reports")" ]; then
  echo "Sanitizer reports:" >&2
  for report in "$reports"/*; do cat "$report" >&2; done
  stage="running the tests under the sanitizers (they reported faults)"
  status=1
fi
[ "$status" -eq 0 ] || exit "$status"
passed+=("$tested tests under ASan and UBSan;")
unset ASAN_OPTIONS UBSAN_OPTIONS

# The fuzz targets, about a minute each, when clang is there (fuzz/README.md has longer runs).
# Each starts from a copy of its seed books, so the seeds in the tree stay as they are.
if command -v clang++ >/dev/null 2>&1; then
  stage="building the fuzz targets"
  fuzz="$here/build-fuzz"
  CC=clang CXX=clang++ cmake -S "$here" -B "$fuzz" -G Ninja -DKINFOLIO_FUZZ=ON -DKINFOLIO_TESTS=OFF >/dev/null
  targets=()
  for source in "$here"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
  cmake --build "$fuzz" --target "${targets[@]}"
  stage="fuzzing"
  runs=$(mktemp -d)
  temporary+=("$runs")
  for target in "${targets[@]}"; do
    mkdir -p "$runs/$target/corpus"
    cp "$here/fuzz/corpus/${target%_fuzz}"/* "$runs/$target/corpus/" 2>/dev/null || true
    # The status is noted also when the target fails (set -e would end the subshell first).
    (cd "$runs/$target" && status=0 && { timeout 300 "$fuzz/fuzz/$target" -max_total_time=60 \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$runs/$target/" \
      corpus >"$runs/$target/log" 2>&1 || status=$?; } && echo "$status" >"$runs/$target/status") &
  done
  wait
  for target in "${targets[@]}"; do
    if [ "$(cat "$runs/$target/status" 2>/dev/null)" != 0 ]; then
      echo "Fuzz target $target found a fault:" >&2
      tail -n 60 "$runs/$target/log" >&2
      stage="fuzzing: $target found a fault"
      exit 1
    fi
    echo "$target: $(grep -E '^Done [0-9]+ runs' "$runs/$target/log")"
  done
  passed+=("${#targets[@]} fuzz targets a minute each without a fault.")
else
  echo "clang++ is not installed: the fuzz targets are not run." >&2
  passed+=("no fuzzing (clang++ is not installed).")
fi
