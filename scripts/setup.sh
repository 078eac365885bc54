#!/usr/bin/env bash
# Installs the Debian packages that are missing.
#   setup.sh --play    what building and playing need (scripts/packages.txt)
#   setup.sh           that and what the tests need (scripts/packages-test.txt), and the
#                      Italian locale the tests use
# A machine that already has everything is left alone: no package manager is called.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

lists=("$here/packages.txt")
tests=1
case ${1:-} in
  --play) tests=0 ;;
  "") lists+=("$here/packages-test.txt") ;;
  *) echo "usage: setup.sh [--play]" >&2; exit 2 ;;
esac

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

mapfile -t wanted < <(cat "${lists[@]}" | grep -v -E '^\s*(#|$)')
missing=()
for p in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ "$tests" = 1 ] && ! locale -a 2>/dev/null | grep -q -i '^it_IT\.utf-\?8$'; then
  echo "setup: generating the it_IT.UTF-8 locale"
  as_root localedef -i it_IT -f UTF-8 it_IT.UTF-8
fi
