#!/usr/bin/env bash
# Installs the build into a scratch root the way `cmake --install` does for a system, then checks
# what the desktop sees: the menu entry and the AppStream metadata pass their validators, the
# icon lies at each size in hicolor, and the program, its sounds and its pointer are in place.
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
app_id=quorvani

desktop=$usr/share/applications/$app_id.desktop
metainfo=$usr/share/metainfo/$app_id.metainfo.xml

# The menu entry: errors and warnings fail; hints (such as two main categories) are accepted.
if [ -f "$desktop" ]; then
  out=$(desktop-file-validate "$desktop" 2>&1) && status=0 || status=$?
  echo "$out"
  if [ "$status" -ne 0 ] || grep -q -E ': (error|warning): ' <<<"$out"; then
    fail "desktop-file-validate"
  else
    ok "desktop-file-validate"
  fi
  grep -q -x 'Categories=Education;Game;KidsGame;' "$desktop" && ok "categories" || fail "categories"
  grep -q '^Name\[it\]=' "$desktop" && grep -q '^Comment\[it\]=' "$desktop" &&
    ok "Italian name and comment" || fail "Italian name and comment"
  # The Exec line starts the installed program.
  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  program=${exec_line%% *}
  [ -x "$usr/bin/$program" ] && ok "Exec=$exec_line is $usr/bin/$program" ||
    fail "Exec=$exec_line names no installed program"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
else
  fail "no menu entry at $desktop"
  icon=$app_id
fi

# AppStream: errors fail, and so does every warning but one: the id is the package's and the
# program's plain name, not a reverse domain name, since the game has no domain of its own.
if [ -f "$metainfo" ]; then
  # validate-tree also checks the metadata against the menu entry it launches.
  out=$(appstreamcli validate-tree --no-net --pedantic "$root" 2>&1) || true
  echo "$out"
  if grep -E '^\s*[EW]: ' <<<"$out" | grep -v -q -E '^\s*W: [^ ]+ cid-desktopapp-is-not-rdns '; then
    fail "appstreamcli validate"
  else
    ok "appstreamcli validate"
  fi
  grep -q '<summary xml:lang="it">' "$metainfo" && grep -q '<p xml:lang="it">' "$metainfo" &&
    ok "Italian summary and description" || fail "Italian summary and description"
  grep -q '<content_rating type="oars-1.1"' "$metainfo" && ok "OARS content rating" ||
    fail "OARS content rating"
  grep -q '<launchable type="desktop-id">'"$app_id"'.desktop</launchable>' "$metainfo" &&
    ok "launchable names the menu entry" || fail "launchable names the menu entry"
  grep -q '<screenshot type="default">' "$metainfo" && ok "screenshot" || fail "screenshot"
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
[ -x "$usr/bin/quorvani" ] && ok "program in bin/" || fail "no program in $usr/bin"
# The progress window's program, which the game starts from ../libexec/quorvani beside it.
[ -x "$usr/bin/../libexec/quorvani/quorvani-progressi" ] && ok "quorvani-progressi in libexec/quorvani/" ||
  fail "no quorvani-progressi in $usr/libexec/quorvani"
for name in "${data_names[@]}"; do
  data=$usr/bin/../share/quorvani/$name
  if [ ! -s "$data" ]; then
    fail "no $name at $data"
  elif [[ $name != *.wav ]] || file -b "$data" | grep -q 'WAVE audio'; then
    ok "$name beside the program"
  else
    fail "$name is $(file -b "$data")"
  fi
done

exit $failed
