#!/bin/sh
# Builds and runs the end-to-end benchmark several times and prints the spread of its key figures.
# Usage: bench/run_e2e.sh [runs] [build dir]   (defaults: 3 runs, build-bench, configured as Release)
set -eu

runs=${1:-3}
build=${2:-build-bench}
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
    "$build/bench/bench_e2e" >"$out/run$i.txt" 2>/dev/null
    echo "== run $i (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
    sed -n '/^job/,/^$/p;/^memory/p' "$out/run$i.txt"
    i=$((i + 1))
done

# min / median / max over the runs of one figure of one job's row; fields are counted after the job's
# name: 1 line, 10 p50, 11 p99, 14 ratio, 15 act/b, 16 cpu/c, 18 late ms.
spread() {
    job=$1
    line=$2
    col=$3
    cat "$out"/run*.txt | awk -v job="$job" -v line="$line" -v col="$col" '
        index($0, job) == 1 {
            n = split(substr($0, 22), f, " ")
            if (f[1] == line) print f[col]
        }' | sort -g | awk '{ v[NR] = $1 } END { printf "%s / %s / %s", v[1], v[int((NR + 1) / 2)], v[NR] }'
}

echo
echo "== spread over $runs runs (min / median / max)"
for job in "firmware 65535 B" "refresh 255 files"; do
    echo "$job, pty:   p50 $(spread "$job" pty 10) us, p99 $(spread "$job" pty 11) us," \
        "ratio $(spread "$job" pty 14), cpu/command $(spread "$job" pty 16) us"
    echo "$job, paced: act/bound $(spread "$job" paced 15), late $(spread "$job" paced 18) ms"
done
for job in "bare port, flush()" "bare port, write(2)"; do
    echo "$job:  p50 $(spread "$job" pty 10) us, p99 $(spread "$job" pty 11) us, ratio $(spread "$job" pty 14)"
done
echo "memory peak/idle: $(grep -h '^memory' "$out"/run*.txt | sed 's/.*x//' | sort -g | awk '{ v[NR] = $1 }
    END { printf "%s / %s / %s", v[1], v[int((NR + 1) / 2)], v[NR] }')"
