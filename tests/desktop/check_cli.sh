#!/usr/bin/env bash
# The program's command line, run as a teacher would run it: --help and --version answer on
# stdout with status 0; a wrong option or value is told in Italian on stderr with the usage,
# status 2, and no window is opened (there is no display here to open one on).
#   check_cli.sh PROGRAM VERSION
set -uo pipefail
program=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
failed=0
ok() { echo "ok   $1"; }
fail() { echo "FAIL $1"; failed=1; }

run() { # run ARGS...: sets status, out, err
  "$program" "$@" >"$scratch/out" 2>"$scratch/err"
  status=$?
  out=$(cat "$scratch/out")
  err=$(cat "$scratch/err")
}

for help in --help -h; do
  run "$help"
  [ "$status" = 0 ] && ok "$help exits 0" || fail "$help exits $status"
  grep -q -- '--minuti N' <<<"$out" && grep -q -- '--scheda FILE' <<<"$out" &&
    grep -q '^Uso: quorvani' <<<"$out" &&
    ok "$help prints the usage" || fail "$help printed: $out"
  [ -z "$err" ] && ok "$help writes nothing on stderr" || fail "$help wrote on stderr: $err"
done

run --version
[ "$status" = 0 ] && [ "$out" = "quorvani $version" ] && ok "--version prints 'quorvani $version'" ||
  fail "--version: status $status, '$out'"

while IFS='|' read -r args word; do
  read -r -a argv <<<"$args"
  run "${argv[@]}"
  [ "$status" = 2 ] && ok "$args exits 2" || fail "$args exits $status"
  [ -z "$out" ] && ok "$args prints nothing on stdout" || fail "$args printed on stdout: $out"
  grep -q -F -- "$word" <<<"$err" && grep -q '^Uso: quorvani' <<<"$err" &&
    ok "$args is told on stderr, with the usage" || fail "$args on stderr: $err"
done <<'ROWS'
--minuti 7|7
--minuti|--minuti
--livello 4|4
--livello uno|uno
--sconosciuta|--sconosciuta
--senza-suoni=si|--senza-suoni
--scheda|--scheda
--scheda s.pdf --esercizi 15|15
--scheda s.pdf --codice 0|0
--codice 12|--scheda
--soluzioni|--scheda
--scheda s.pdf --tappa 8|8
--scheda s.pdf --tappa x|x
--scheda s.pdf --tappa 2 --livello 1|non vanno insieme
--tappa 2|--scheda
ROWS

# With no display at all, the game says in Italian what is missing and how to start it, and
# ends with status 1, not with Qt's English text and an abort.
run
[ "$status" = 1 ] && ok "without a display the game exits 1" || fail "without a display: status $status"
grep -q 'non trovo uno schermo' <<<"$err" && grep -q 'quorvani --help' <<<"$err" &&
  ! grep -q -i 'reinstalling\|platform plugin' <<<"$err" &&
  ok "without a display the reason is told in Italian" || fail "without a display: $err"
progressi="$(dirname "$program")/quorvani-progressi"
"$progressi" "$scratch/data" >"$scratch/out" 2>"$scratch/err"
status=$?
[ "$status" = 1 ] && grep -q 'non trovo uno schermo' "$scratch/err" &&
  ! grep -q -i 'reinstalling' "$scratch/err" &&
  ok "without a display the progress window exits 1, told in Italian" ||
  fail "progress window without a display: status $status, $(cat "$scratch/err")"
# No wrong line wrote its sheet (s.pdf, in the scratch folder, the current one); a right
# one writes it with no display and tells its code on stdout.
[ ! -e s.pdf ] && ok "no wrong line wrote a sheet" || fail "a wrong line wrote s.pdf"
run --scheda s.pdf --codice 321 --esercizi 10
[ "$status" = 0 ] && [ "$out" = "Scheda 321" ] && [ -s s.pdf ] &&
  ok "--scheda writes the sheet without a display" || fail "--scheda: status $status, '$out' $err"
head -c 5 s.pdf | grep -q '^%PDF-' && ok "the sheet is a PDF" || fail "not a PDF"
run --scheda t.pdf --tappa 3 --codice 321 --esercizi 10
[ "$status" = 0 ] && [ "$out" = "Scheda 321" ] && [ -s t.pdf ] &&
  ok "--scheda --tappa writes a step's sheet" || fail "--tappa: status $status, '$out' $err"

[ ! -e "$XDG_CONFIG_HOME/quorvani" ] && ok "no settings file was written" ||
  fail "the command line wrote $(ls -R "$XDG_CONFIG_HOME")"
exit $failed
