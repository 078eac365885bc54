#!/usr/bin/env bash
# Sets the machine up if needed, builds, and runs every test; non-zero on any failure.
# A local run leaves out the long game (ctest label "soak"). With CI=true or
# QUORVANI_FULL=1 the ordinary suite is followed by:
#   - the long game and its shorter run under valgrind memcheck (label "soak");
#   - the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer in
#     build-san/ (QUORVANI_SAN_BUILD_DIR) and run there;
#   - the expression engine's fuzzer for 60 seconds (scripts/fuzz.sh, build-fuzz/).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUORVANI_BUILD_DIR:-$root/build}
full=0
if [ "${CI:-}" = "true" ] || [ "${QUORVANI_FULL:-}" = "1" ]; then
  full=1
fi

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

stage() { echo "== test: $1 ($(date +%T))"; }

stage "suite"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -LE soak
[ "$full" = 1 ] || exit 0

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
