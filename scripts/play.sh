#!/usr/bin/env bash
# Installs what building and playing need (if missing), builds only the game, and starts it.
# The tests and benchmarks are left for scripts/test.sh.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
now() { date +%s.%N; }
seconds() { LC_ALL=C awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

start=$(now)
"$root/scripts/setup.sh" --play
built=$(now)
"$root/scripts/build.sh" --play
ready=$(now)
echo "play: packages $(seconds "$start" "$built") s, build $(seconds "$built" "$ready") s," \
  "ready in $(seconds "$start" "$ready") s"

exe="${QUORVANI_BUILD_DIR:-$root/build}/bin/quorvani"
if [ ! -x "$exe" ]; then
  echo "play: the game window is not there yet; the libraries are built." >&2
  exit 1
fi
exec "$exe"
