#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what .clang-format makes of it; `--fix` rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/ostrand-format.$$; then
  grep -E "^[^ ].*error:" /tmp/ostrand-format.$$ | cut -d: -f1 | sort -u | sed 's/^/  not formatted: /'
  rm -f /tmp/ostrand-format.$$
  echo "Run scripts/check-format.sh --fix (clang-format $(clang-format --version | grep -o '[0-9][0-9.]*' | head -1))."
  exit 1
fi
rm -f /tmp/ostrand-format.$$
