#!/usr/bin/env bash
# Draws every README picture anew from the game in build/ (or QUORVANI_BUILD_DIR), each under
# its own Xvfb with tests/desktop/drive.py playing:
#   docs/screenshot.png      the game after one right answer
#   docs/screenshot-2x.png   the same at a scale factor of 2
#   docs/lavagna.png         the game with la lavagna beside it, after a wrong answer
#   docs/impostazioni.png    the settings dialog
#   docs/progressi.png       the progress window on a player's chart, over a history that
#                            storico_esempio writes into the session's data folder first
# It builds the program and storico_esempio first (the build folder must have the tests on).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUORVANI_BUILD_DIR:-$root/build}
program=$build/bin/quorvani
example=$build/tests/desktop/storico_esempio
session=$root/tests/desktop/session.sh
drive=$root/tests/desktop/drive.py
docs=$root/docs

cmake --build "$build" --target quorvani storico_esempio
mkdir -p "$docs"

picture() { # picture WHAT OUT [session options...]
  local what=$1 out=$2
  shift 2
  "$session" "$@" -- /usr/bin/python3 "$drive" screenshot "$what" "$out" "$program"
}

picture game "$docs/screenshot.png"
QT_SCALE_FACTOR=2 picture game "$docs/screenshot-2x.png" --screen 1600x1200x24
# Wide enough for la lavagna beside the game, where it goes when there is room.
picture lavagna "$docs/lavagna.png" --screen 1400x800x24
picture impostazioni "$docs/impostazioni.png"
# The history lies where the game reads it: $XDG_DATA_HOME/quorvani/storico.sqlite, with the
# session's own XDG_DATA_HOME, which only the inner shell knows.
# shellcheck disable=SC2016
"$session" -- /bin/sh -c '"$1" "$XDG_DATA_HOME/quorvani" &&
  /usr/bin/python3 "$2" screenshot progressi "$3" "$4"' sh \
  "$example" "$drive" "$docs/progressi.png" "$program"
