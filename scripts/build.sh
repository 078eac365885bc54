#!/usr/bin/env bash
# Configures (once) and builds the project in build/; later runs build incrementally.
# CI=true turns warnings into errors.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUORVANI_BUILD_DIR:-$root/build}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVANI_WERROR=$werror -DQUORVANI_BENCH=ON "$@"
fi
cmake --build "$build"
