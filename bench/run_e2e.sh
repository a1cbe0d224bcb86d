#!/bin/sh
# Builds and runs the end-to-end benchmark several times on a virtual X display, the window shown as users
# see it, and prints the spread of its key figures.
# Usage: bench/run_e2e.sh [runs] [build dir] [--awake]   (defaults: 3 runs, build-bench, Release)
# --awake holds the processors out of their idle states during the runs (root; see bench_e2e.cpp).
set -eu

runs=${1:-3}
build=${2:-build-bench}
awake=${3:-}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DOSTRAND_BENCH=ON >/dev/null
fi
cmake --build "$build" -j2 --target bench_e2e modem-sim >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
i=1
while [ "$i" -le "$runs" ]; do
    xvfb-run -a -s "-screen 0 1024x768x24" "$build/bench/bench_e2e" $awake >"$out/run$i.txt" 2>/dev/null
    echo "== run $i (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
    sed -n '/^job/,/^$/p;/^line counters/,/^$/p;/^memory/p;/^goals/,$p' "$out/run$i.txt"
    i=$((i + 1))
done

# min / median / max over the runs of one figure of one job's row (job name, window, line); fields are
# counted after the name: 1 window, 2 line, 11 p50, 12 p99, 13 max, 15 ratio, 16 act/b, 17 cpu/c, 18 stall.
spread() {
    job=$1
    window=$2
    line=$3
    col=$4
    cat "$out"/run*.txt | awk -v job="$job" -v window="$window" -v line="$line" -v col="$col" '
        index($0, job) == 1 {
            n = split(substr($0, 22), f, " ")
            if (f[1] == window && f[2] == line) print f[col]
        }' | sort -g | awk '{ v[NR] = $1 } END { printf "%s / %s / %s", v[1], v[int((NR + 1) / 2)], v[NR] }'
}

echo
echo "== spread over $runs runs (min / median / max)"
for job in "firmware 65535 B" "refresh 255 files"; do
    for window in shown hidden; do
        echo "$job, $window: p50 $(spread "$job" $window pty 11) us, p99 $(spread "$job" $window pty 12) us," \
            "max $(spread "$job" $window pty 13) us, ratio $(spread "$job" $window pty 15)," \
            "GUI stall $(spread "$job" $window pty 18) ms"
    done
    echo "$job, shown, paced: act/bound $(spread "$job" shown paced 16)"
done
for job in "bare port, flush()" "bare port, write(2)"; do
    echo "$job:  p50 $(spread "$job" - pty 11) us, p99 $(spread "$job" - pty 12) us, max $(spread "$job" - pty 13) us," \
        "ratio $(spread "$job" - pty 15)"
done
echo "memory peak/idle: $(grep -h '^memory' "$out"/run*.txt | sed 's/.*x//' | sort -g | awk '{ v[NR] = $1 }
    END { printf "%s / %s / %s", v[1], v[int((NR + 1) / 2)], v[NR] }')"
