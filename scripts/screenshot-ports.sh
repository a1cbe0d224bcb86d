#!/usr/bin/env bash
# Saves docs/ports-dialog.png: the settings dialog, on a virtual display, with its list open on two USB
# adapters mocked by umockdev (tests/port/fixtures), each adapter's line a simulated modem's pseudo-terminal.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build="${OSTRAND_BUILD_DIR:-$here/build}"
out="${1:-$here/docs/ports-dialog.png}"
fixtures="$here/tests/port/fixtures"

source "$here/scripts/demo-lib.sh"
demo_build

tmp=$(mktemp -d "${TMPDIR:-/tmp}/ostrand-ports-shot.XXXXXX")
sim2=""
cleanup() {
  [[ -n "$sim2" ]] && kill -TERM "$sim2" 2>/dev/null || true
  demo_stop "$tmp"
}
trap cleanup EXIT
demo_start "$tmp"
"$build/modem-sim" --link "$tmp/modem2" >/dev/null 2>&1 &
sim2=$!
for _ in $(seq 100); do [[ -e "$tmp/modem2" ]] && break; sleep 0.1; done
ftdi=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3Z-if00-port0
printf '[General]\nComPort=%s\n' "$ftdi" >"$tmp/config/Velmora/Ostrand.conf"

# Inside the testbed: the adapters' nodes lead to the modems' lines and their by-id links to the nodes, as
# udev makes them; then the window, the settings command (menu Настройка, Связь) and its list opened.
cat >"$tmp/grab.sh" <<'EOS'
set -euo pipefail
mkdir -p "$UMOCKDEV_DIR/dev/serial/by-id"
ln -s "$(readlink "$TMP/modem")" "$UMOCKDEV_DIR/dev/ttyUSB0"
ln -s "$(readlink "$TMP/modem2")" "$UMOCKDEV_DIR/dev/ttyUSB1"
ln -s ../../ttyUSB0 "$UMOCKDEV_DIR/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3Z-if00-port0"
ln -s ../../ttyUSB1 "$UMOCKDEV_DIR/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0"
"$OSTRAND" &
app=$!
find_window() {
  for _ in $(seq 100); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [[ -n "$id" ]] && { echo "$id"; return; }
    sleep 0.1
  done
}
main=$(find_window "Конфигуратор GPS-модемов")
sleep 3
xdotool mousemove --window "$main" 70 10 click 1
sleep 0.5
xdotool key Down Return
dialog=$(find_window "Настройка связи")
sleep 1
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
xdotool mousemove --window "$dialog" 385 42 click 1
sleep 1
import -window root "$OUT.full.png"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
convert "$OUT.full.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$OUT"
rm -f "$OUT.full.png"
kill -TERM "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
EOS
XDG_CONFIG_HOME="$tmp/config" OSTRAND="$build/ostrand" TMP="$tmp" OUT="$out" \
  xvfb-run -a -s "-screen 0 1024x768x24" \
  umockdev-run -d "$fixtures/ftdi-ft232r.umockdev" -d "$fixtures/cp2102.umockdev" -- bash "$tmp/grab.sh"
echo "Saved $out"
