#!/usr/bin/env bash
# Configures (when needed) and builds the project in build/ (or QUORVANI_BUILD_DIR); later runs
# build incrementally.
#   build.sh --play    only the game: the program, the progress window's program, the pictures
#                      and sounds
#   build.sh           everything: the game, the tests and the benchmarks
# CI=true turns warnings into errors. CMAKE_BUILD_PARALLEL_LEVEL sets the number of compiler
# jobs (Ninja's own default otherwise: the number of cores plus two).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUORVANI_BUILD_DIR:-$root/build}
play=0
if [ "${1:-}" = "--play" ]; then
  play=1
  shift
fi
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

# A game-only build needs no test library; a folder a game-only build made gets the tests and
# benchmarks switched on when everything is wanted.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" 2>/dev/null; }
if [ ! -f "$build/build.ninja" ]; then
  extras=(-DQUORVANI_TESTS=ON -DQUORVANI_BENCH=ON)
  [ "$play" = 1 ] && extras=(-DQUORVANI_TESTS=OFF -DQUORVANI_BENCH=OFF)
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVANI_WERROR=$werror "${extras[@]}" "$@"
elif [ "$play" = 0 ] && { [ "$(cached QUORVANI_TESTS)" != ON ] || [ "$(cached QUORVANI_BENCH)" != ON ]; }; then
  cmake -S "$root" -B "$build" -DQUORVANI_TESTS=ON -DQUORVANI_BENCH=ON "$@"
fi

if [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ]; then
  echo "build: $CMAKE_BUILD_PARALLEL_LEVEL parallel jobs (CMAKE_BUILD_PARALLEL_LEVEL)"
fi
if [ "$play" = 1 ]; then
  # The program depends on the progress window's program and on the pictures, sounds and
  # pointer it loads.
  cmake --build "$build" --target quorvani
else
  cmake --build "$build"
fi
