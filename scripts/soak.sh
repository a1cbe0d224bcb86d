#!/usr/bin/env bash
# Longer fault soak and unplugged-adapter runs than CTest makes: builds the robustness tests in their own
# directory and runs them with the given job count, fault rate, seeds and poll period.
#
#   scripts/soak.sh [--jobs N] [--rate P] [--seeds "S1 S2 ..."] [--poll-ms N] [--unplug] [--asan]
#
# --unplug also runs the unplugged-adapter test (10 s of watched idling with the real watchdog).
# --asan builds with AddressSanitizer and UBSan. Each run prints its counts per job type and outcome.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
jobs=400
rate=0.01
seeds=1
poll_ms=""
unplug=0
asan=0
while [[ $# -gt 0 ]]; do
  case "$1" in
  --jobs) jobs="$2"; shift 2 ;;
  --rate) rate="$2"; shift 2 ;;
  --seeds) seeds="$2"; shift 2 ;;
  --poll-ms) poll_ms="$2"; shift 2 ;;
  --unplug) unplug=1; shift ;;
  --asan) asan=1; shift ;;
  -h | --help) sed -n '2,9p' "$0"; exit 0 ;;
  *) echo "soak.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

build="$here/build-soak"
flags=(-DOSTRAND_BENCH=OFF)
if [[ $asan -eq 1 ]]; then
  build="$here/build-soak-asan"
  flags+=(-DOSTRAND_SANITIZE=ON)
fi
cmake -S "$here" -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j2 --target modem-sim tst_fault_soak tst_unplugged_adapter >/dev/null

export QT_QPA_PLATFORM=offscreen QT_QPA_PLATFORMTHEME= MODEM_SIM="$build/modem-sim"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
tests="$build/tests/robustness"
status=0
for seed in $seeds; do
  echo "== fault soak: $jobs jobs, fault rate $rate, seed $seed${poll_ms:+, poll period $poll_ms ms}"
  OSTRAND_SOAK_JOBS="$jobs" OSTRAND_SOAK_RATE="$rate" OSTRAND_SOAK_SEED="$seed" OSTRAND_SOAK_POLL_MS="$poll_ms" \
    "$tests/tst_fault_soak" 2>&1 | grep -v '^QStandardPaths' || status=1
done
if [[ $unplug -eq 1 ]]; then
  echo "== unplugged adapter"
  "$tests/tst_unplugged_adapter" 2>&1 | grep -v '^QStandardPaths' || status=1
fi
exit $status
