#!/usr/bin/env bash
# Draws the two README pictures, docs/screenshot.png and docs/screenshot-2x.png (scale factor 2),
# from the game in build/ (or QUORVANI_BUILD_DIR) under Xvfb, after one right answer.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${QUORVANI_BUILD_DIR:-$root/build}/window/quorvani
session=$root/tests/desktop/session.sh
drive=$root/tests/desktop/drive.py
mkdir -p "$root/docs"
"$session" -- /usr/bin/python3 "$drive" screenshot "$root/docs/screenshot.png" "$program"
QT_SCALE_FACTOR=2 "$session" --screen 1600x1200x24 -- \
  /usr/bin/python3 "$drive" screenshot "$root/docs/screenshot-2x.png" "$program"
