#!/usr/bin/env bash
# Draws every README picture anew from the game in build/ (or QUORVANI_BUILD_DIR), each under
# its own Xvfb with tests/desktop/drive.py playing:
#   docs/screenshot.png      the game after one right answer
#   docs/screenshot-2x.png   the same at a scale factor of 2
#   docs/lavagna.png         the game with la lavagna beside it, after a wrong answer
#   docs/lavagna-1280x720.png  the same on a 1280x720 screen under a window manager (openbox),
#                            where la lavagna takes the narrower room beside the game
#   docs/scrivi.png          la lavagna with the child's own working: a right line, a wrong one
#   docs/percorso.png        the path's seven steps, as quorvani --percorso opens it
#   docs/impostazioni.png    the settings dialog
#   docs/progressi.png       the progress window on a player's chart, over a history that
#                            storico_esempio writes into the session's data folder first
#   docs/scheda.png          the first page of a worksheet, as `quorvani --scheda` writes it
#   docs/soluzioni.png       the first page of its key (these two need no X server: the PDF
#                            is drawn with pdftoppm, from poppler-utils)
# Names given on the command line (game, lavagna, scrivi, percorso, impostazioni, progressi,
# scheda) draw only
# those pictures; "game" is both pictures of the game.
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

wanted=("$@")
want() { # want NAME: true when NAME is to be drawn
  [ ${#wanted[@]} -eq 0 ] && return 0
  local name
  for name in "${wanted[@]}"; do [ "$name" = "$1" ] && return 0; done
  return 1
}

picture() { # picture WHAT OUT [session options...]
  local what=$1 out=$2
  shift 2
  "$session" "$@" -- /usr/bin/python3 "$drive" screenshot "$what" "$out" "$program"
}

if want game; then
  picture game "$docs/screenshot.png"
  QT_SCALE_FACTOR=2 picture game "$docs/screenshot-2x.png" --screen 1600x1200x24
fi
# Wide enough for la lavagna beside the game, where it goes when there is room.
if want lavagna; then
  picture lavagna "$docs/lavagna.png" --screen 1400x800x24
  picture lavagna "$docs/lavagna-1280x720.png" --screen 1280x720x24 --wm openbox
fi
if want scrivi; then picture scrivi "$docs/scrivi.png" --screen 1400x800x24; fi
if want percorso; then picture percorso "$docs/percorso.png"; fi
if want impostazioni; then picture impostazioni "$docs/impostazioni.png"; fi
# The history lies where the game reads it: $XDG_DATA_HOME/quorvani/storico.sqlite, with the
# session's own XDG_DATA_HOME, which only the inner shell knows.
# shellcheck disable=SC2016
if want progressi; then
  "$session" -- /bin/sh -c '"$1" "$XDG_DATA_HOME/quorvani" &&
    /usr/bin/python3 "$2" screenshot progressi "$3" "$4"' sh \
    "$example" "$drive" "$docs/progressi.png" "$program"
fi
# A sheet of the standard level with its key, from a fixed code so that the pictures change
# only when the sheets do; at 72 dots per inch a point of the page is a pixel.
if want scheda; then
  sheet=$(mktemp -d)
  trap 'rm -rf "$sheet"' EXIT
  "$program" --scheda "$sheet/scheda.pdf" --livello 3 --esercizi 20 --codice 1234 --soluzioni
  pdftoppm -png -r 72 -f 1 -l 1 -singlefile "$sheet/scheda.pdf" "$docs/scheda"
  pages=$(pdfinfo "$sheet/scheda.pdf" | awk '/^Pages:/ { print $2 }')
  for ((page = 1; page <= pages; ++page)); do
    pdftotext -f "$page" -l "$page" "$sheet/scheda.pdf" - | grep -qx Soluzioni && break
  done
  pdftoppm -png -r 72 -f "$page" -l "$page" -singlefile "$sheet/scheda.pdf" "$docs/soluzioni"
fi
