#!/usr/bin/env bash
# Inside session.sh: starts the installed game the way the menu does (the Exec line of its
# desktop entry, with the package's games/ first on the PATH), answers the name prompt, reads the
# first exercise through AT-SPI, answers it and leaves by the Exit button. Then checks that the
# program read its sounds and pointer from the package's share/quorvani and wrote the record.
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
for name in a.wav aok.wav c.wav e.wav numeri.ani; do
  if opened "$root/usr/games/../share/quorvani/$name" || opened "$share/$name"; then
    echo "ok   the program read $name from the package"
  else
    echo "FAIL the program did not read $share/$name"
    failed=1
  fi
done

record=$XDG_DATA_HOME/quorvani
score=$(tr -d '\r\n' <"$record/qorv.txt" 2>/dev/null || true)
holder=$(tr -d '\r\n' <"$record/nomqorv.txt" 2>/dev/null || true)
[ "$score" = 1 ] && echo "ok   record score 1" || { echo "FAIL record score '$score'"; failed=1; }
[ "$holder" = Anna ] && echo "ok   record holder Anna" || { echo "FAIL record holder '$holder'"; failed=1; }
exit $failed
