#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the format check, the normal build and its tests,
# the micro-benchmarks briefly, the package, then the tests again under AddressSanitizer and UBSan, the
# tests labelled threads under ThreadSanitizer, and a short fuzz run. Exits non-zero on any failure.
#
#   ./test.sh                 every stage, in order (what CI runs)
#   ./test.sh --quick         format, build, tests: the loop for work in progress
#   ./test.sh STAGE...        only the stages named, in the order given
#   ./test.sh --list          the stages
#
# CTEST_ARGS passes more options to every ctest run (e.g. CTEST_ARGS="-R tst_cli" ./test.sh tests).
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)
all_stages=(format build tests bench package asan tsan fuzz)
# The full gate runs the tests one at a time, as the end-to-end ones time real lines; the quick loop runs
# them side by side.
ctest_jobs=1
read -r -a ctest_args <<<"${CTEST_ARGS:-}"

usage() {
  sed -n '6,11p' "$0" | sed 's/^# \{0,1\}//'
  echo "stages: ${all_stages[*]}"
}

stages=()
for arg in "$@"; do
  case "$arg" in
    --quick) stages+=(format build tests); ctest_jobs=$jobs ;;
    --list) echo "${all_stages[*]}"; exit 0 ;;
    -h | --help) usage; exit 0 ;;
    *)
      if [[ " ${all_stages[*]} " != *" $arg "* ]]; then
        echo "test.sh: unknown stage or option: $arg" >&2
        usage >&2
        exit 2
      fi
      stages+=("$arg")
      ;;
  esac
done
[[ ${#stages[@]} -eq 0 ]] && stages=("${all_stages[@]}")

stage_format() {
  echo "== format check (.clang-format)"
  scripts/check-format.sh
}

stage_build() {
  echo "== build (build/)"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j"$jobs"
}

stage_tests() {
  [[ -d build ]] || stage_build
  echo "== tests"
  ctest --test-dir build --output-on-failure --no-tests=error -j"$ctest_jobs" "${ctest_args[@]}"
}

# The micro-benchmarks, briefly, to show they run (bench_e2e measures whole jobs for minutes; run it by hand).
stage_bench() {
  [[ -d build ]] || stage_build
  echo "== benchmarks (smoke run)"
  if [[ -x build/bench/bench_link ]]; then
    build/bench/bench_link --benchmark_min_time=0.01 >/dev/null
  fi
}

stage_package() {
  [[ -d build ]] || stage_build
  echo "== package"
  scripts/check-package.sh
}

stage_asan() {
  echo "== sanitizer build (build-asan/)"
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DOSTRAND_SANITIZE=ON -DOSTRAND_BENCH=OFF
  cmake --build build-asan -j"$jobs"
  echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  # The sanitizer looks at memory, not at fault coverage: the normal build runs the full sample of fault
  # schedules, this one a fifth of it, which an unoptimized sanitized build runs in minutes, not ten.
  OSTRAND_SCHEDULES="${OSTRAND_SCHEDULES:-100}" \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$ctest_jobs" "${ctest_args[@]}"
}

# The tests where threads meet (CTest label "threads": the engine's own, and whole jobs through the window
# and the command line). Debian's Qt and GLib are not built for the sanitizer: what they do themselves is
# left out (ignore_noninstrumented_modules), and the engine marks its own hand-overs through Qt's event
# queue, so every access of our own code is still watched.
stage_tsan() {
  if ! command -v clang++ >/dev/null 2>&1; then
    echo "== thread sanitizer: clang++ missing" >&2
    return 1
  fi
  echo "== thread sanitizer build (build-tsan/)"
  cmake -S . -B build-tsan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DOSTRAND_TSAN=ON \
    -DOSTRAND_BENCH=OFF
  # Only what the labelled tests need is built; each test's executable carries the test's name.
  local tsan_tests
  mapfile -t tsan_tests < <(ctest --test-dir build-tsan -N -L '^threads$' | sed -n 's/^ *Test *#[0-9]*: *//p')
  if [ "${#tsan_tests[@]}" -eq 0 ]; then
    echo "no test is labelled threads" >&2
    return 1
  fi
  cmake --build build-tsan -j"$jobs" --target modem-sim ostrand-cli "${tsan_tests[@]}"
  echo "== tests under ThreadSanitizer: ${tsan_tests[*]}"
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1" \
    ctest --test-dir build-tsan --output-on-failure --no-tests=error -L '^threads$' "${ctest_args[@]}"
}

# Fuzzing the receive path for a short, bounded time (clang's libFuzzer). Findings are kept as regression
# inputs in tests/fuzz/corpus/<target>/, which every run replays first.
stage_fuzz() {
  if ! command -v clang++ >/dev/null 2>&1; then
    echo "== fuzz: clang++ missing" >&2
    return 1
  fi
  echo "== fuzz build (build-fuzz/)"
  cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOSTRAND_SANITIZE=ON -DOSTRAND_FUZZ=ON -DOSTRAND_BENCH=OFF
  cmake --build build-fuzz -j"$jobs" --target fuzz_receive fuzz_valid_frames
  local target work rc
  for target in fuzz_receive fuzz_valid_frames; do
    work=$(mktemp -d)
    echo "== fuzzing $target"
    rc=0
    build-fuzz/tests/fuzz/$target -max_total_time="${FUZZ_SECONDS:-15}" -print_final_stats=1 \
      -artifact_prefix="$work/" "$work" "tests/fuzz/corpus/$target" >"$work/log" 2>&1 || rc=$?
    grep -E "^(stat::number_of_executed_units|Done)" "$work/log" || true
    if [[ $rc -ne 0 ]]; then
      tail -n 40 "$work/log"
      echo "fuzzing $target failed; the crashing input is in $work"
      return 1
    fi
    rm -rf "$work"
  done
}

scripts/install-deps.sh
start=$SECONDS
for stage in "${stages[@]}"; do
  t=$SECONDS
  "stage_$stage"
  echo "== $stage: $((SECONDS - t)) s"
done
echo "== passed: ${stages[*]} ($((SECONDS - start)) s)"
