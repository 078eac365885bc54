#!/usr/bin/env bash
# Makes the Debian package with CPack and unpacks it into a scratch root as dpkg would install it:
# its control fields name the runtime packages the program needs, its files lie under /usr with
# the game in /usr/games (section games), no maintainer script runs ldconfig for the private
# module, the program finds its sounds and pointer at ../share/quorvani beside it, and its
# printing module at ../libexec/quorvani.
#   check_package.sh BUILD_DIR WORK_DIR      (the unpacked root is left in WORK_DIR/root)
set -euo pipefail
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
# The icon sizes and the files beside the program, as the build wrote them down.
mapfile -t icon_sizes <"$build/assets/icon-sizes.txt"
mapfile -t data_names <"$build/assets/data-names.txt"
[ ${#icon_sizes[@]} -gt 0 ] && [ ${#data_names[@]} -gt 0 ] || {
  echo "FAIL no icon sizes or data names in $build/assets"
  exit 1
}

failed=0
fail() { echo "FAIL $*"; failed=1; }
ok() { echo "ok   $*"; }

(cd "$build" && cpack -G DEB -B "$work/cpack") >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  echo "FAIL cpack -G DEB"
  exit 1
}
debs=("$work"/cpack/quorvani_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || {
  echo "FAIL no single quorvani_*.deb in $work/cpack"
  exit 1
}
deb=${debs[0]}
ok "package $(basename "$deb"), $(stat -c %s "$deb") bytes"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quorvani ] && ok "Package: quorvani" || fail "Package: $(field Package)"
[ "$(field Section)" = games ] && ok "Section: games" || fail "Section: $(field Section)"
# No library of the package is for other programs: nothing for ldconfig to do.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -q -E '(^|/)(postinst|postrm|triggers)$' &&
  fail "maintainer scripts or triggers: $(dpkg-deb --ctrl-tarfile "$deb" | tar -t | tr '\n' ' ')" ||
  ok "no maintainer scripts"
depends=$(field Depends)
recommends=$(field Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"
# The package names in a relationship field, one a line, without versions or alternatives.
names() { tr ',|' '\n\n' <<<"$1" | sed 's/(.*//; s/^ *//; s/ *$//' | grep -v '^$'; }
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libqt6printsupport6 libcanberra0 \
  qt6-qpa-plugins fonts-liberation2 libc6 libstdc++6; do
  names "$depends" | grep -q -x -F "$needed" && ok "depends on $needed" ||
    fail "Depends lacks $needed"
done
duplicates=$(names "$depends" | sort | uniq -d)
[ -z "$duplicates" ] && ok "no package named twice in Depends" || fail "named twice: $duplicates"
names "$depends, $recommends" | grep -q -x -F fonts-wine && ok "fonts-wine wanted" ||
  fail "fonts-wine is neither depended on nor recommended"

root=$work/root
dpkg -x "$deb" "$root"
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v -E '^\./(usr/?$|usr/)' || true)
[ -z "$outside" ] && ok "every file under /usr" || fail "files outside /usr: $outside"
id=io.github.quorvani.quorvani
paths=(usr/games/quorvani usr/games/quorvani-classe usr/libexec/quorvani/quorvani-progressi
  usr/libexec/quorvani/quorvani-stampa.so
  usr/share/applications/$id.desktop usr/share/man/man6/quorvani-classe.6.gz
  usr/share/metainfo/$id.metainfo.xml usr/share/man/man6/quorvani.6.gz
  usr/share/doc/quorvani/copyright usr/share/doc/quorvani/changelog.Debian.gz)
for size in "${icon_sizes[@]}"; do
  paths+=("usr/share/icons/hicolor/${size}x$size/apps/$id.png")
done
for path in "${paths[@]}"; do
  [ -s "$root/$path" ] && ok "/$path" || fail "no /$path in the package"
done
for name in "${data_names[@]}"; do
  [ -s "$root/usr/games/../share/quorvani/$name" ] && ok "$name at ../share/quorvani" ||
    fail "no $name at ../share/quorvani beside the program"
done
# The package holds exactly what `cmake --install` lays out under /usr.
DESTDIR=$work/install cmake --install "$build" --prefix /usr >"$work/install.log"
listing() { (cd "$1" && find . -type f | sort); }
difference=$(diff <(listing "$work/install") <(listing "$root") || true)
[ -z "$difference" ] && ok "the package holds what cmake --install lays out" ||
  fail "the package and the install differ: $difference"
# Every library the program loads is found on this system, as apt would have installed them.
missing=$(ldd "$root/usr/games/quorvani" "$root/usr/games/quorvani-classe" \
  "$root/usr/libexec/quorvani/quorvani-progressi" "$root/usr/libexec/quorvani/quorvani-stampa.so" |
  grep 'not found' || true)
[ -z "$missing" ] && ok "every shared library resolves" || fail "libraries not found: $missing"
# The game loads Qt Print Support with its printing module, when a sheet is first asked for,
# never at its start; the module, found at ../libexec/quorvani, writes a sheet without a display.
ldd "$root/usr/games/quorvani" | grep -q libQt6PrintSupport &&
  fail "the program links Qt Print Support" || ok "the program does not link Qt Print Support"
sheet=$work/scheda.pdf
scratch=$work/scheda-home
mkdir -p -m 0700 "$scratch/runtime"
printed=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$scratch/config" \
  XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime" \
  "$root/usr/games/quorvani" --scheda "$sheet" --codice 4321 2>&1) &&
  [ "$printed" = "Scheda 4321" ] && head -c 5 "$sheet" | grep -q '^%PDF-' &&
  ok "the installed program writes a sheet through its module" ||
  fail "the installed program's --scheda: $printed"

exit $failed
