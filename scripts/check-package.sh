#!/usr/bin/env bash
# Builds the Debian package from build/, checks what it holds, runs lintian and desktop-file-validate on it,
# and on a root machine installs it and starts the installed program headless for a moment.
set -euo pipefail
cd "$(dirname "$0")/.."
rm -rf build/package
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/package/ostrand_*.deb)
echo "package: $deb"
contents=$(dpkg-deb -c "$deb")
pages=()
for program in ostrand ostrand-cli modem-sim; do
  for folder in man1 ru/man1 en/man1; do
    pages+=("./usr/share/man/$folder/$program.1.gz")
  done
done
for f in ./usr/bin/ostrand ./usr/bin/modem-sim ./usr/bin/ostrand-cli "${pages[@]}" \
         ./usr/share/doc/ostrand/copyright ./usr/share/doc/ostrand/changelog.gz \
         ./usr/share/bash-completion/completions/ostrand-cli \
         ./usr/share/applications/ostrand.desktop \
         ./usr/share/icons/hicolor/scalable/apps/ostrand.svg ./usr/lib/udev/rules.d/70-ostrand-modem.rules; do
  grep -q " $f\$" <<<"$contents" || { echo "missing from the package: $f"; exit 1; }
done
dpkg-deb -f "$deb" Depends | grep -q libqt6serialport6 || { echo "package does not depend on Qt serial port"; exit 1; }
# The udev rule as installed, read from the package itself (no root needed): ModemManager kept away from
# the adapters, and the FTDI latency timer at 1 ms.
rule=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/lib/udev/rules.d/70-ostrand-modem.rules |
       grep -v '^[[:space:]]*#')
for setting in 'ENV{ID_MM_DEVICE_IGNORE}="1"' 'ATTR{latency_timer}="1"'; do
  grep -qF "$setting" <<<"$rule" || { echo "udev rule lacks $setting"; exit 1; }
done

# Debian's own checks: lintian finds no error and no warning (an override needs its reason written beside
# it), and the desktop entry is valid.
if ! lintian_out=$(lintian --fail-on error,warning --display-level '>=warning' "$deb" 2>/dev/null); then
  echo "lintian:"
  echo "$lintian_out"
  exit 1
fi
echo "lintian: no error, no warning"
desktop-file-validate packaging/ostrand.desktop

if [[ $(id -u) -eq 0 ]]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null
  home=$(mktemp -d)
  rc=0
  XDG_CONFIG_HOME="$home" QT_QPA_PLATFORM=offscreen timeout 3 /usr/bin/ostrand || rc=$?
  rm -rf "$home"
  # Still running after 3 s (killed by timeout) is what a healthy start looks like.
  [[ $rc -eq 124 ]] || { echo "installed ostrand exited early with $rc"; exit 1; }
  /usr/bin/modem-sim --help >/dev/null 2>&1 || [[ $? -eq 2 ]]
  /usr/bin/ostrand-cli --version >/dev/null || { echo "installed ostrand-cli does not start"; exit 1; }
  for program in ostrand ostrand-cli modem-sim; do
    for page in man1 ru/man1 en/man1; do
      zcat "/usr/share/man/$page/$program.1.gz" | grep -qi "^\.TH $program 1" ||
        { echo "manual page $page/$program unreadable"; exit 1; }
    done
  done
  bash -c 'source /usr/share/bash-completion/completions/ostrand-cli && complete -p ostrand-cli' >/dev/null ||
    { echo "bash completion does not load"; exit 1; }
  echo "installed and started /usr/bin/ostrand and /usr/bin/ostrand-cli"
fi
