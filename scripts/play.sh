#!/usr/bin/env bash
# Sets the machine up if needed, builds, and starts the game.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exe="${QUORVANI_BUILD_DIR:-$root/build}/window/quorvani"
if [ ! -x "$exe" ]; then
  echo "play: the game window is not there yet; the libraries are built." >&2
  exit 1
fi
exec "$exe"
