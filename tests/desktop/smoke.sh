#!/usr/bin/env bash
# Inside session.sh: starts the installed game the way the menu does (the Exec line of its
# desktop entry, with the package's games/ first on the PATH), answers the name prompt, reads the
# first exercise through AT-SPI, answers it and leaves by the Exit button. Then checks that the
# program read its pointer and the one sound it played from the package's share/quorvani (a
# sound file is opened when it is played), and wrote the record.
#   smoke.sh ROOT        (ROOT holds usr/ as the package unpacks it)
set -euo pipefail
root=$(cd "$1" && pwd)
root=${root%/} # "/" for the game installed on this system
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
log=$QUORVANI_SESSION_DIR/open.log

exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/io.github.quorvani.quorvani.desktop")
read -r -a command <<<"${exec_line//%[fFuUick]/}"
export PATH=$root/usr/games:$PATH

failed=0
/usr/bin/python3 "$here/drive.py" smoke \
  strace -ff -qq -e trace=openat -e signal=none -o "$log" "${command[@]}" || failed=1

# One log per thread (-ff), so that no call is split over two lines; a successful open ends in
# "= fd".
opened() { cat "$log".* | grep -F "\"$1\"" | grep -q -E '\) = [0-9]+$'; }
share=$root/usr/share/quorvani
mapfile -t names < <(cd "$share" && find . -maxdepth 1 -type f -printf '%P\n' | sort)
[ ${#names[@]} -gt 0 ] || { echo "FAIL nothing in $share"; failed=1; }
sounds=0
for name in "${names[@]}"; do
  if opened "$root/usr/games/../share/quorvani/$name" || opened "$share/$name"; then
    echo "ok   the program read $name from the package"
    [[ $name == *.wav ]] && sounds=$((sounds + 1))
  elif [[ $name != *.wav ]]; then
    echo "FAIL the program did not read $share/$name"
    failed=1
  fi
done
[ "$sounds" -ge 1 ] && echo "ok   the verdict's sound came from the package" ||
  { echo "FAIL no sound was read from $share"; failed=1; }

record=$XDG_DATA_HOME/quorvani
score=$(tr -d '\r\n' <"$record/qorv.txt" 2>/dev/null || true)
holder=$(tr -d '\r\n' <"$record/nomqorv.txt" 2>/dev/null || true)
[ "$score" = 1 ] && echo "ok   record score 1" || { echo "FAIL record score '$score'"; failed=1; }
[ "$holder" = Anna ] && echo "ok   record holder Anna" || { echo "FAIL record holder '$holder'"; failed=1; }
exit $failed
