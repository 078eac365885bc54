#!/bin/sh
# The manual page of quorvani-classe renders with man(1) without a warning, names every
# command and option its help names, and gives whatis a NAME line.
# Usage: check_manpage_classe.sh <quorvani-classe.6.gz> <quorvani-classe program>
set -u
page=$1
program=$2
failures=0
ok() { echo "ok: $1"; }
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvani-man.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT

LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat \
  man --warnings -E UTF-8 -l "$page" >"$scratch/out" 2>"$scratch/err"
status=$?
[ "$status" -eq 0 ] && ok "man -l exits with 0" || fail "man -l exits with $status"
[ -s "$scratch/err" ] && fail "man -l warns: $(cat "$scratch/err")" || ok "man -l gives no warning"
tr "\n" " " <"$scratch/out" | tr -s " " >"$scratch/text"

"$program" --help >"$scratch/usage" || fail "$program --help failed"
for word in prepara invia stato "STATO DI USCITA" quorvani.conf pg_service.conf \
  quorvani_gioco quorvani_insegnante $(grep -o -- '--[a-z-]*' "$scratch/usage" | sort -u); do
  grep -qF -- "$word" "$scratch/text" && ok "the page has $word" || fail "the page lacks $word"
done

whatis=$(lexgrog "$page" 2>&1)
case $whatis in
  *"quorvani-classe - porta le partite"*) ok "whatis reads: ${whatis#*: }" ;;
  *) fail "whatis cannot read the NAME line: $whatis" ;;
esac

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
