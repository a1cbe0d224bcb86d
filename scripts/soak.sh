#!/usr/bin/env bash
# Longer fault soak and unplugged-adapter runs than CTest makes: builds the robustness tests and runs the
# soak with the given job count, fault rate, seeds, poll period and engine stalls, then prints one table of
# outcomes per job kind over all seeds, and the faults injected.
#
#   scripts/soak.sh [JOBS [SEEDS]] [--jobs N] [--rate P] [--seeds "S1 S2 ..."] [--poll-ms N] [--stall-ms N]
#                   [--build DIR] [--unplug] [--asan]
#
# JOBS is the number of jobs per seed (default 400), SEEDS a number of seeds, 1 to SEEDS (default 3):
# `scripts/soak.sh 400 3` is the long soak. --rate is the probability of each fault (damaged frames both
# ways, lost replies, noise, crossed, burst and piled-up polls, the modem's stalls); --stall-ms the longest
# stall of the engine's thread. --build names the build directory (default build-soak, or build-soak-asan
# with --asan). --unplug also runs the unplugged-adapter test. --asan builds with AddressSanitizer and UBSan.
# Rows named 2nd-KIND count the jobs asked while an upload or a firmware job ran. Exits non-zero when any
# job succeeded with wrong data or a run failed.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
jobs=400
rate=0.05
seeds="1 2 3"
poll_ms=""
stall_ms=""
build=""
unplug=0
asan=0
positional=0
while [[ $# -gt 0 ]]; do
  case "$1" in
  --jobs) jobs="$2"; shift 2 ;;
  --rate) rate="$2"; shift 2 ;;
  --seeds) seeds="$2"; shift 2 ;;
  --poll-ms) poll_ms="$2"; shift 2 ;;
  --stall-ms) stall_ms="$2"; shift 2 ;;
  --build) build="$2"; shift 2 ;;
  --unplug) unplug=1; shift ;;
  --asan) asan=1; shift ;;
  -h | --help) sed -n '2,17p' "$0"; exit 0 ;;
  [0-9]*)
    case $positional in
    0) jobs="$1" ;;
    1) seeds=$(seq -s ' ' 1 "$1") ;;
    *) echo "soak.sh: one job count and one seed count at most" >&2; exit 2 ;;
    esac
    positional=$((positional + 1)); shift ;;
  *) echo "soak.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

flags=(-DOSTRAND_BENCH=OFF)
if [[ $asan -eq 1 ]]; then
  build="${build:-$here/build-soak-asan}"
  flags+=(-DOSTRAND_SANITIZE=ON)
fi
build="${build:-$here/build-soak}"
cmake -S "$here" -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j2 --target modem-sim tst_fault_soak tst_unplugged_adapter >/dev/null

export QT_QPA_PLATFORM=offscreen QT_QPA_PLATFORMTHEME= MODEM_SIM="$build/modem-sim"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
# QtTest aborts a test function after 5 minutes unless told otherwise; a long soak runs for much longer.
export QTEST_FUNCTION_TIMEOUT="${QTEST_FUNCTION_TIMEOUT:-86400000}"
tests="$build/tests/robustness"
results=$(mktemp)
faults=$(mktemp)
trap 'rm -f "$results" "$faults"' EXIT
status=0
for seed in $seeds; do
  echo "== fault soak: $jobs jobs, fault rate $rate, seed $seed${poll_ms:+, poll period $poll_ms ms}${stall_ms:+, stalls up to $stall_ms ms}"
  log=$(mktemp)
  started=$(date +%s)
  failed=0
  OSTRAND_SOAK_JOBS="$jobs" OSTRAND_SOAK_RATE="$rate" OSTRAND_SOAK_SEED="$seed" OSTRAND_SOAK_POLL_MS="$poll_ms" \
    OSTRAND_SOAK_STALL_MS="$stall_ms" "$tests/tst_fault_soak" >"$log" 2>&1 || failed=1
  grep -E 'soak-faults|ended with|succeeded, but|seed [0-9]+; trace|did not|^FAIL|Loc:' "$log" |
    sed -E 's/^QINFO *: *[^ ]+ //' || true
  echo "   ($(($(date +%s) - started)) s)"
  grep -o 'soak-outcome.*' "$log" >>"$results" || true
  grep -o 'soak-faults.*' "$log" >>"$faults" || true
  if [[ $failed -eq 1 ]]; then
    status=1
    echo "   the run failed; its whole output is kept in $log"
  else
    rm -f "$log"
  fi
done

echo "== outcomes over seeds: $seeds"
awk '
  { exact[$2] += $3; error[$2] += $4; wrong[$2] += $5 }
  END {
    printf "%-16s %8s %11s %11s\n", "job kind", "exact", "error line", "wrong data"
    n = 0
    for (k in exact) kinds[++n] = k
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (kinds[j] < kinds[i]) { t = kinds[i]; kinds[i] = kinds[j]; kinds[j] = t }
    for (i = 1; i <= n; i++) {
      k = kinds[i]
      printf "%-16s %8d %11d %11d\n", k, exact[k], error[k], wrong[k]
      te += exact[k]; tr += error[k]; tw += wrong[k]
    }
    printf "%-16s %8d %11d %11d\n", "all", te, tr, tw
  }' "$results"
echo "== faults injected over seeds: $seeds"
awk '
  { for (i = 2; i <= NF; i++) { split($i, kv, "="); if (!(kv[1] in sum)) order[++n] = kv[1]; sum[kv[1]] += kv[2] } }
  END { for (i = 1; i <= n; i++) printf "  %-30s %d\n", order[i], sum[order[i]] }' "$faults"

if [[ $unplug -eq 1 ]]; then
  echo "== unplugged adapter"
  "$tests/tst_unplugged_adapter" 2>&1 | grep -v '^QStandardPaths' || status=1
fi
exit $status
