#!/usr/bin/env bash
# Installs the build into a scratch root the way `cmake --install` does for a system, then checks
# what the desktop sees: the menu entry and the AppStream metadata name the game by its
# application id, the icon lies at each size in hicolor, and the program, its sounds, its
# pointer and its printing module are in place. Their validators run in check_lint.sh, on the package.
#   check_install.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1
work=$2
root=$work/root
rm -rf "$root"
mkdir -p "$root"

failed=0
fail() { echo "FAIL $*"; failed=1; }
ok() { echo "ok   $*"; }

# The icon sizes and the files beside the program, as the build wrote them down.
mapfile -t icon_sizes <"$build/assets/icon-sizes.txt"
mapfile -t data_names <"$build/assets/data-names.txt"
[ ${#icon_sizes[@]} -gt 0 ] && [ ${#data_names[@]} -gt 0 ] || {
  echo "FAIL no icon sizes or data names in $build/assets"
  exit 1
}

DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log"
usr=$root/usr
app_id=io.github.quorvani.quorvani

desktop=$usr/share/applications/$app_id.desktop
metainfo=$usr/share/metainfo/$app_id.metainfo.xml

# The menu entry: one main category, the Italian texts, the program and the icon.
if [ -f "$desktop" ]; then
  grep -q -x 'Categories=Game;KidsGame;' "$desktop" && ok "categories" || fail "categories"
  grep -q '^Name\[it\]=' "$desktop" && grep -q '^Comment\[it\]=' "$desktop" &&
    ok "Italian name and comment" || fail "Italian name and comment"
  # The Exec line starts the installed program.
  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  program=${exec_line%% *}
  [ -x "$usr/games/$program" ] && ok "Exec=$exec_line is $usr/games/$program" ||
    fail "Exec=$exec_line names no installed program"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ "$icon" = "$app_id" ] && ok "Icon=$app_id" || fail "Icon=$icon is not the application id"
else
  fail "no menu entry at $desktop"
  icon=$app_id
fi

# AppStream: the component is the application id and launches the menu entry.
if [ -f "$metainfo" ]; then
  grep -q "<id>$app_id</id>" "$metainfo" && ok "component id $app_id" || fail "component id"
  grep -q '<summary xml:lang="it">' "$metainfo" && grep -q '<p xml:lang="it">' "$metainfo" &&
    ok "Italian summary and description" || fail "Italian summary and description"
  grep -q '<content_rating type="oars-1.1"' "$metainfo" && ok "OARS content rating" ||
    fail "OARS content rating"
  grep -q '<launchable type="desktop-id">'"$app_id"'.desktop</launchable>' "$metainfo" &&
    ok "launchable names the menu entry" || fail "launchable names the menu entry"
else
  fail "no AppStream metadata at $metainfo"
fi

# The icon: a PNG of the right size in every size folder.
for size in "${icon_sizes[@]}"; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
  if [ ! -f "$png" ]; then
    fail "no icon at $png"
  elif file -b "$png" | grep -q "PNG image data, $size x $size,"; then
    ok "icon ${size}x$size"
  else
    fail "icon ${size}x$size is $(file -b "$png")"
  fi
done

# The program and, at ../share/quorvani beside it, what it loads at run time.
[ -x "$usr/games/quorvani" ] && ok "program in games/" || fail "no program in $usr/games"
# The program names its menu entry to the desktop (the Wayland app id) by the same id.
grep -a -q -F "$app_id" "$usr/games/quorvani" && ok "the program knows its id $app_id" ||
  fail "the program does not give $app_id as its desktop file name"
# The progress window's program, which the game starts from ../libexec/quorvani beside it.
[ -x "$usr/games/../libexec/quorvani/quorvani-progressi" ] &&
  ok "quorvani-progressi in libexec/quorvani/" || fail "no quorvani-progressi in $usr/libexec/quorvani"
# The printing module, which the game loads from there when a sheet is first asked for.
[ -f "$usr/games/../libexec/quorvani/quorvani-stampa.so" ] &&
  ok "quorvani-stampa.so in libexec/quorvani/" || fail "no quorvani-stampa.so in $usr/libexec/quorvani"
# The class server's program, which the game runs from its own folder.
[ -x "$usr/games/quorvani-classe" ] && ok "quorvani-classe in games/" ||
  fail "no quorvani-classe in $usr/games"
for name in "${data_names[@]}"; do
  data=$usr/games/../share/quorvani/$name
  if [ ! -s "$data" ]; then
    fail "no $name at $data"
  elif [[ $name != *.wav ]] || file -b "$data" | grep -q 'WAVE audio'; then
    ok "$name beside the program"
  else
    fail "$name is $(file -b "$data")"
  fi
done

exit $failed
