#!/usr/bin/env bash
# Builds the demo (simulated panel modem + configurator), runs it on a virtual display and saves
# docs/screenshot.png once the panel's answers are on screen.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build="${OSTRAND_BUILD_DIR:-$here/build}"
out="${1:-$here/docs/screenshot.png}"
settle="${SCREENSHOT_WAIT:-6}" # seconds for the first poll, the refresh and the log to show

source "$here/scripts/demo-lib.sh"
demo_build

tmp=$(mktemp -d "${TMPDIR:-/tmp}/ostrand-shot.XXXXXX")
trap 'demo_stop "$tmp"' EXIT
demo_start "$tmp"
mkdir -p "$(dirname "$out")"

# On the virtual display: start the window, give the panel time to answer, grab the window, end it.
cat >"$tmp/grab.sh" <<'EOF'
set -euo pipefail
"$OSTRAND" &
app=$!
title="Конфигуратор GPS-модемов"
id=""
for _ in $(seq 100); do
  id=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$title" | awk '{print $1}' | head -n 1 || true)
  [[ -n "$id" ]] && break
  sleep 0.1
done
sleep "$SETTLE"
if [[ -n "$id" ]]; then
  import -window "$id" "$OUT"
else
  import -window root "$OUT"
fi
kill -TERM "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
EOF
XDG_CONFIG_HOME="$tmp/config" OSTRAND="$build/ostrand" SETTLE="$settle" OUT="$out" \
  xvfb-run -a -s "-screen 0 1024x768x24" bash "$tmp/grab.sh"
echo "Saved $out"
