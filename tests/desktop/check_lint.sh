#!/usr/bin/env bash
# Checks the Debian package the way Debian and the desktops check one: lintian at its most
# demanding (-EvIL +pedantic), `appstreamcli validate --pedantic`, and `desktop-file-validate`.
# Any error, warning, hint or pedantic note fails; the only tags allowed are those the package
# overrides, each with a comment saying why. Also fails when an installed file names an example
# domain, or when the objects were built without the fortify flags that the lintian override
# takes for granted.
#   check_lint.sh BUILD_DIR PACKAGE_WORK_DIR HARDENED
# PACKAGE_WORK_DIR is what check_package.sh left (the .deb in cpack/, unpacked in root/).
# HARDENED is ON for a build type that gets Debian's hardening flags; any other build is
# skipped (exit 77), since its package is not the one that is shipped.
set -euo pipefail
build=$1
work=$2
hardened=$3

if [ "$hardened" != ON ]; then
  echo "skipped: only a hardened build (Release, RelWithDebInfo or MinSizeRel, no sanitizers)" \
    "makes the package that is checked"
  exit 77
fi

failed=0
fail() { echo "FAIL $*"; failed=1; }
ok() { echo "ok   $*"; }

debs=("$work"/cpack/quorvani_*.deb)
root=$work/root
if [ ! -f "${debs[0]}" ] || [ ! -d "$root/usr" ]; then
  echo "FAIL no package in $work (check_package.sh makes it)"
  exit 1
fi
deb=${debs[0]}
id=io.github.quorvani.quorvani

# lintian: every tag shown is a failure; overridden ones are listed as "O:". lintian's note
# about running as root goes to stderr and is not a tag.
out=$(lintian -EvIL +pedantic --show-overrides "$deb" 2>"$work/lintian.err") && status=0 || status=$?
tags=$(grep -E '^[EWIPXC]: ' <<<"$out" || true)
grep -E '^O: ' <<<"$out" | sed 's/^/ok   overridden: /' || true
if [ -n "$tags" ]; then
  echo "$tags"
  fail "lintian -EvIL +pedantic"
elif [ "$status" -ne 0 ]; then
  cat "$work/lintian.err"
  fail "lintian did not run (exit $status)"
else
  ok "lintian -EvIL +pedantic: no tag but the overridden ones"
fi
# Each override carries its reason: a comment right above it.
overrides=$root/usr/share/lintian/overrides/quorvani
if [ -f "$overrides" ]; then
  bare=$(awk '/^[[:space:]]*$/ { prev = ""; next }
              !/^#/ && prev !~ /^#/ { print }
              { prev = $0 }' "$overrides")
  [ -z "$bare" ] && ok "every lintian override has its reason" ||
    fail "lintian overrides without a comment above them: $bare"
fi

# The override of hardening-no-fortify-functions holds only if every object really was built
# with the fortify and stack protector flags, at an optimisation level where fortify acts.
unhardened=$(grep '"command":' "$build/compile_commands.json" | while read -r line; do
  for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong; do
    grep -q -F -e " $flag " <<<"$line" || { echo "$line"; break; }
  done
  grep -q -E ' -O[123s] ' <<<"$line" || echo "$line"
done)
[ -z "$unhardened" ] && ok "every object built optimised, with fortify and the stack protector" ||
  fail "objects built without the hardening flags: $(head -c 600 <<<"$unhardened")"

# AppStream: the installed metadata, then the whole tree (the metadata against its menu entry).
for run in "validate --pedantic --no-net $root/usr/share/metainfo/$id.metainfo.xml" \
  "validate-tree --pedantic --no-net $root"; do
  # shellcheck disable=SC2086 # the command's words
  out=$(appstreamcli $run 2>&1) && status=0 || status=$?
  issues=$(grep -E '^\s*[EWIP]: ' <<<"$out" || true)
  if [ "$status" -ne 0 ] || [ -n "$issues" ]; then
    echo "$out"
    fail "appstreamcli ${run%% *}"
  else
    ok "appstreamcli ${run%% *} --pedantic: nothing to say"
  fi
done

# The menu entry: desktop-file-validate prints nothing for a clean file, hints included.
out=$(desktop-file-validate "$root/usr/share/applications/$id.desktop" 2>&1) && status=0 ||
  status=$?
if [ "$status" -ne 0 ] || [ -n "$out" ]; then
  echo "$out"
  fail "desktop-file-validate"
else
  ok "desktop-file-validate: nothing to say"
fi

# No installed file, compressed or not, points at an example domain.
examples=$(cd "$root" && find . -type f -print0 | xargs -0 zgrep -l -a -E 'example\.(org|com|net)' ||
  true)
[ -z "$examples" ] && ok "no example domain in an installed file" ||
  fail "example domains in: $examples"

exit $failed
