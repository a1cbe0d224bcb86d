# Shared by run.sh and scripts/screenshot.sh (sourced): build the demo, start a simulated panel modem on a
# pseudo-terminal, and give the configurator a settings folder of its own that names the modem as its port.
# Expects $here (the repository) and $build (the build folder).

demo_build() {
  "$here/scripts/install-deps.sh"
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRAND_BENCH=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target ostrand modem-sim
}

# demo_start TMP [modem-sim options]: the modem's port is TMP/modem; XDG_CONFIG_HOME=TMP/config names it.
demo_start() {
  local tmp=$1
  shift
  "$build/modem-sim" --link "$tmp/modem" "$@" >"$tmp/sim.out" 2>"$tmp/sim.err" &
  demo_sim_pid=$!
  for _ in $(seq 100); do
    [[ -s "$tmp/sim.out" && -e "$tmp/modem" ]] && break
    if ! kill -0 "$demo_sim_pid" 2>/dev/null; then
      echo "the simulated modem did not start:" >&2
      cat "$tmp/sim.err" >&2
      return 1
    fi
    sleep 0.1
  done
  [[ -e "$tmp/modem" ]] || { echo "the simulated modem made no port $tmp/modem" >&2; return 1; }
  mkdir -p "$tmp/config/Velmora"
  printf '[General]\nComPort=%s\n' "$tmp/modem" >"$tmp/config/Velmora/Ostrand.conf"
}

# demo_stop TMP: stops the modem (it saves its state on the way out) and removes TMP.
demo_stop() {
  if [[ -n "${demo_sim_pid:-}" ]] && kill -0 "$demo_sim_pid" 2>/dev/null; then
    kill -TERM "$demo_sim_pid" 2>/dev/null || true
    wait "$demo_sim_pid" 2>/dev/null || true
  fi
  rm -rf "$1"
}
