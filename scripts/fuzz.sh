#!/usr/bin/env bash
# Builds the expression engine's fuzzer with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ and runs it for the given number of seconds
# (default 60). Non-zero when an input breaks a check or the engine.
#   scripts/fuzz.sh [seconds]
# New inputs collect in build-fuzz/corpus; an input that fails is written to
# build-fuzz/artifacts/: copy it into fuzz/regressions/ so the ordinary suite replays it.
# Inputs are kept to 512 bytes (QUORVANI_FUZZ_MAX_LEN), four times as many per second as
# at 2048; the longest texts are regression rows.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
build=${QUORVANI_FUZZ_BUILD_DIR:-$root/build-fuzz}
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build"
mkdir -p "$build/corpus" "$build/artifacts"
log="$build/fuzz.log"
status=0
QUORVANI_FUZZ_STATS=1 "$build/fuzz_engine" -max_total_time="$seconds" \
  -max_len="${QUORVANI_FUZZ_MAX_LEN:-512}" \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -dict="$root/fuzz/engine.dict" \
  -artifact_prefix="$build/artifacts/" \
  "$build/corpus" "$root/fuzz/corpus" "$root/fuzz/regressions" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "fuzz: FAILED (exit $status); the input is in $build/artifacts/, the whole log in $log" >&2
  exit "$status"
fi
grep -E '^(Done|stat::|engine checks)' "$log"
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
echo "fuzz: passed, $runs inputs in $seconds s ($rate per second)"
