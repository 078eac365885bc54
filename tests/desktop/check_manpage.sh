#!/bin/sh
# A manual page renders with man(1) without a warning, names every long option the program's
# --help names and each text asked for, and gives whatis a NAME line.
# Usage: check_manpage.sh <page.6.gz> <program printing the usage with --help> <whatis line>
#        [text the page must show]...
set -u
page=$1
program=$2
whatis_line=$3
shift 3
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

shows() {
  grep -qF -- "$1" "$scratch/text" && ok "the page shows \"$1\"" || fail "the page lacks \"$1\""
}
for text in "$@"; do
  shows "$text"
done
# Every long option of the usage is in the page.
"$program" --help >"$scratch/usage" || fail "$program --help failed"
for option in $(grep -o -- '--[a-z-]*' "$scratch/usage" | sort -u); do
  shows "$option"
done

whatis=$(lexgrog "$page" 2>&1)
case $whatis in
  *"$whatis_line"*) ok "whatis reads: ${whatis#*: }" ;;
  *) fail "whatis cannot read the NAME line: $whatis" ;;
esac

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
