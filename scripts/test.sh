#!/usr/bin/env bash
# Sets the machine up if needed, builds, and runs every test; non-zero on any failure.
# A local run leaves out the long game (ctest label "soak"). With CI=true or
# QUORVANI_FULL=1 the ordinary suite is followed by:
#   - the layers below the windows configured and built alone, without Qt (build-nowindow/,
#     QUORVANI_NOWINDOW_BUILD_DIR), with their tests run: a Qt include there fails the build;
#   - the long game and its shorter run under valgrind memcheck (label "soak");
#   - the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer in
#     build-san/ (QUORVANI_SAN_BUILD_DIR) and run there;
#   - the expression engine's fuzzer for 60 seconds (scripts/fuzz.sh, build-fuzz/).
# The time each stage took is printed as it ends, and the whole at the end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUORVANI_BUILD_DIR:-$root/build}
full=0
if [ "${CI:-}" = "true" ] || [ "${QUORVANI_FULL:-}" = "1" ]; then
  full=1
fi

now() { date +%s.%N; }
seconds() { LC_ALL=C awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }
begin=$(now)
mark=$begin
current=""
# Ends the stage running, if any, with its time, and starts the next one.
stage() {
  local t
  t=$(now)
  [ -z "$current" ] || echo "== test: $current took $(seconds "$mark" "$t") s"
  current=$1
  mark=$t
  if [ "$1" = "done" ]; then
    echo "== test: done in $(seconds "$begin" "$t") s"
  else
    echo "== test: $1 ($(date +%T))"
  fi
}

trap '[ $? -eq 0 ] || echo "== test: FAILED in $current after $(seconds "$begin" "$(now)") s"' EXIT

stage "packages"
"$root/scripts/setup.sh"
stage "format"
# Every C++ file as the project's .clang-format writes it; a file that drifts fails the run.
(cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror)
stage "build"
"$root/scripts/build.sh"

stage "suite"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -LE soak
if [ "$full" != 1 ]; then
  stage "done"
  exit 0
fi

stage "layers without the windows"
nowindow=${QUORVANI_NOWINDOW_BUILD_DIR:-$root/build-nowindow}
if [ ! -f "$nowindow/build.ninja" ]; then
  cmake -S "$root" -B "$nowindow" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANI_WERROR=ON \
    -DQUORVANI_WINDOW=OFF
fi
cmake --build "$nowindow"
ctest --test-dir "$nowindow" --output-on-failure -j"$(nproc)" -LE soak

stage "soak and valgrind"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -L soak
grep -h '^soak:' "$build/Testing/Temporary/LastTest.log" || true

stage "sanitizers"
san=${QUORVANI_SAN_BUILD_DIR:-$root/build-san}
# Every leak fails the run: no library the program links leaks under these tests, so
# nothing is suppressed. Slow unwinding gives a leak's whole stack through the Qt libraries.
export ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if [ ! -f "$san/build.ninja" ]; then
  cmake -S "$root" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANI_WERROR=ON \
    -DQUORVANI_SANITIZE=address,undefined,float-cast-overflow
fi
cmake --build "$san"
# The long game is shortened here: under AddressSanitizer it is the memory errors that
# count, and the memory figures mean nothing.
QUORVANI_SOAK_EXERCISES=2000 ctest --test-dir "$san" --output-on-failure -j"$(nproc)"
unset ASAN_OPTIONS UBSAN_OPTIONS

stage "fuzzer"
"$root/scripts/fuzz.sh" 60
stage "done"
