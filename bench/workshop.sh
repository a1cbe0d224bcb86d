#!/usr/bin/env bash
# Figures of the service tools on paced simulated lines (modem-sim --pace 1000000: every byte takes its
# 11 µs both ways, as on the real line):
#   - a workshop run (64 KiB firmware, two files, the constants) on three panels at once against one panel
#     alone; the goal is three in at most 1.2 times the time of one;
#   - verify of a 64 KiB image that matches, against the line's bound ((bytes out + bytes in) x 11 µs).
# A paced modem-sim spins a processor while it paces; three of them on a machine with two processors take
# the processors from the program under test. The workshop runs are therefore measured twice: with the
# spinning modems, and with --pace-sleep (the same rate, bytes in small bursts, no spinning). For each the
# modems' own lateness and the host's turnarounds (end of a Poll to its complete answer, summed) are shown,
# per panel, so what the program adds can be told from what the simulators lose.
# Usage: bench/workshop.sh [runs] [build dir]   (defaults: 3 runs, build)
set -euo pipefail

runs=${1:-3}
build=${2:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 --target ostrand-cli modem-sim >/dev/null
cli=$build/ostrand-cli
sim=$build/modem-sim

work=$(mktemp -d)
pids=()
stop_sims() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
}
trap 'stop_sims; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

head -c 65535 /dev/urandom >"$work/main.mts"
head -c 2000 /dev/urandom >"$work/ZIMA.YP1"
head -c 1500 /dev/urandom >"$work/LETO.YP1"
cat >"$work/plan.json" <<'EOF'
{"firmware": "main.mts", "files": ["ZIMA.YP1", "LETO.YP1"],
 "constants": {"identifier": "ПУЛЬТ-{n:03}", "tz_offset": 180, "plan1": "ZIMA.YP1", "plan2": "LETO.YP1"}}
EOF

# start_sim NAME [options]: a modem on its own pseudo-terminal, statistics to NAME.stats; its port in $port.
start_sim() {
  local name=$1
  shift
  "$sim" --stats "$work/$name.stats" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  pids+=($!)
  for _ in $(seq 100); do
    [[ -s "$work/$name.out" ]] && break
    sleep 0.05
  done
  port=$(head -1 "$work/$name.out")
  [[ -n "$port" ]] || { echo "modem-sim did not start: $(cat "$work/$name.err")" >&2; exit 1; }
}

now() { date +%s.%N; }

# A field of a modem's statistics: stat NAME KEY [SUBKEY].
stat() {
  python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
for k in sys.argv[2:]:
    d = d[k]
print(d)' "$work/$1.stats" "${@:2}"
}

# workshop N [modem options]: "seconds late_ms turnaround_ms" for a run of the plan on N fresh panels at
# once; lateness and turnarounds are the panels' means.
workshop() {
  local n=$1 args=() i
  shift
  for i in $(seq "$n"); do
    start_sim "w$i" --pace 1000000 "$@"
    args+=(-p "$port")
  done
  local t0 t1
  t0=$(now)
  "$cli" --quiet --json "${args[@]}" run "$work/plan.json" >"$work/run$n.jsonl"
  t1=$(now)
  stop_sims
  if [[ $(grep -c '"outcome":"done"' "$work/run$n.jsonl") -ne $n ]]; then
    echo "a unit failed:" >&2
    cat "$work/run$n.jsonl" >&2
    exit 1
  fi
  local late=0 turn=0
  for i in $(seq "$n"); do
    late=$(echo "$late + $(stat "w$i" paceLateMicros) / 1000 / $n" | bc -l)
    turn=$(echo "$turn + $(stat "w$i" turnaroundMicros sum) / 1000 / $n" | bc -l)
  done
  echo "$(echo "$t1 - $t0" | bc -l) $late $turn"
}

spread() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f / %.3f / %.3f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }

for mode in spin sleep; do
  opts=()
  [[ $mode == sleep ]] && opts=(--pace-sleep)
  echo "== workshop run, modems pacing by ${mode}ing: 64 KiB firmware, 2 files, constants"
  : >"$work/one"; : >"$work/three"; : >"$work/ratio"
  for r in $(seq "$runs"); do
    read -r one late1 turn1 < <(workshop 1 "${opts[@]}")
    read -r three late3 turn3 < <(workshop 3 "${opts[@]}")
    ratio=$(echo "$three / $one" | bc -l)
    printf 'run %d: one panel %.2f s (modem late %.0f ms, host turnarounds %.0f ms), three panels %.2f s (per panel: %.0f ms, %.0f ms), ratio %.3f\n' \
      "$r" "$one" "$late1" "$turn1" "$three" "$late3" "$turn3" "$ratio"
    echo "$one" >>"$work/one"; echo "$three" >>"$work/three"; echo "$ratio" >>"$work/ratio"
  done
  echo "one panel:    $(spread <"$work/one") s (min / median / max)"
  echo "three panels: $(spread <"$work/three") s"
  echo "ratio:        $(spread <"$work/ratio")   (goal: at most 1.2)"
  echo
done
grep -h '"outcome"' "$work/run1.jsonl" | grep -o '"line":{[^}]*}' | head -1 | sed "s/^/one unit's line: /"

# verify_once: "seconds elapsed_ms bound_ms" of verify on a paced panel that holds the image.
verify_once() {
  start_sim flash --state "$work/state.json"
  "$cli" --quiet --no-backup -p "$port" flash "$work/main.mts" >/dev/null
  stop_sims
  start_sim verify --pace 1000000 --state "$work/state.json"
  local t0 t1
  t0=$(now)
  "$cli" --quiet --json -p "$port" verify "$work/main.mts" >"$work/verify.json"
  t1=$(now)
  stop_sims
  rm -f "$work/state.json"
  local line elapsed bound
  line=$(tr -d ' \n' <"$work/verify.json" | grep -o '"line":{[^}]*}')
  elapsed=$(echo "$line" | grep -o '"elapsed_ms":[0-9.]*' | cut -d: -f2)
  bound=$(echo "$line" | grep -o '"bound_ms":[0-9.]*' | cut -d: -f2)
  echo "$(echo "$t1 - $t0" | bc -l) $elapsed $bound"
}

echo
echo "== verify of a 64 KiB image that matches, paced (its first refresh and the 2048 verify blocks)"
: >"$work/vwall"; : >"$work/vjob"; : >"$work/vratio"
for r in $(seq "$runs"); do
  read -r wall elapsed bound < <(verify_once)
  printf 'run %d: command %.2f s, its jobs %d ms, line bound %.1f ms, jobs / bound %.3f\n' "$r" "$wall" \
    "$elapsed" "$bound" "$(echo "$elapsed / $bound" | bc -l)"
  echo "$wall" >>"$work/vwall"; echo "$elapsed" >>"$work/vjob"; echo "$elapsed / $bound" | bc -l >>"$work/vratio"
done
echo "command:      $(spread <"$work/vwall") s (min / median / max)"
echo "jobs:         $(spread <"$work/vjob") ms"
echo "jobs / bound: $(spread <"$work/vratio")"
