#!/usr/bin/env bash
# Builds the configurator and opens it on a simulated panel modem; --real opens it with your own settings.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build="$here/build"

usage() {
  cat <<EOF
Usage: ./run.sh [--real] [--xvfb]
  (no option)  build, start the simulated panel modem and open the configurator on it
  --real       build and open the configurator with your own stored port (no simulator)
  --xvfb       run on a virtual X display (nothing is shown; for a quick check on a machine without one)
EOF
}

real=0
xvfb=0
for arg in "$@"; do
  case "$arg" in
    --real) real=1 ;;
    --xvfb) xvfb=1 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "run.sh: unknown option: $arg" >&2; usage >&2; exit 2 ;;
  esac
done

if [[ $xvfb -eq 0 && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run.sh: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "        Run it from a desktop session, over 'ssh -X', or add --xvfb for an invisible virtual display." >&2
  exit 1
fi

source "$here/scripts/demo-lib.sh"
demo_build

launch=("$build/ostrand")
if [[ $xvfb -eq 1 ]]; then
  launch=(xvfb-run -a -s "-screen 0 1024x768x24" "$build/ostrand")
fi

if [[ $real -eq 1 ]]; then
  exec "${launch[@]}"
fi

# The demo: a panel modem on a pseudo-terminal, and a settings folder of its own that names it as the port.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/ostrand-demo.XXXXXX")
trap 'demo_stop "$tmp"' EXIT
trap 'exit 130' INT TERM
demo_start "$tmp" --state "$tmp/panel.json"
echo "Simulated panel modem on $(head -n 1 "$tmp/sim.out") (port name $tmp/modem)"
XDG_CONFIG_HOME="$tmp/config" "${launch[@]}"
