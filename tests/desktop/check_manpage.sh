#!/bin/sh
# The manual page renders with man(1) without a warning, names every option that the command
# line accepts, and gives whatis a NAME line.
# Usage: check_manpage.sh <quorvani.6.gz> <version> <program printing the usage with --help>
set -u
page=$1
version=$2
program=$3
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
# Justified, wrapped lines: texts are looked for in the page as one line with single blanks.
tr "\n" " " <"$scratch/out" | tr -s " " >"$scratch/text"

for text in NOME SINTASSI DESCRIZIONE OPZIONI "STATO DI USCITA" FILE "quorvani $version" \
  "quorvani.conf" "qorv.txt" "nomqorv.txt" "storico.sqlite" "15 minuti al livello Terzo"; do
  grep -qF -- "$text" "$scratch/text" && ok "the page shows \"$text\"" ||
    fail "the page lacks \"$text\""
done

# Every long option of the usage is in the page.
"$program" --help >"$scratch/usage" || fail "$program --help failed"
for option in $(grep -o -- '--[a-z-]*' "$scratch/usage" | sort -u); do
  grep -qF -- "$option" "$scratch/text" && ok "the page has $option" ||
    fail "the page lacks $option"
done

whatis=$(lexgrog "$page" 2>&1)
case $whatis in
  *"quorvani - Gioca con le quorvani"*) ok "whatis reads: ${whatis#*: }" ;;
  *) fail "whatis cannot read the NAME line: $whatis" ;;
esac

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
