#!/usr/bin/env bash
# Builds the expression engine's fuzzers with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ and runs one of them; non-zero when an input
# breaks a check or the engine.
#   scripts/fuzz.sh [seconds]
#       the thorough target (fuzz_engine: every check of fuzz/engine_checks.h) in one
#       process for the given time (default 60), as CI runs it;
#   scripts/fuzz.sh --inputs N [--jobs J]
#       the lean target (fuzz_engine_lean: no crash, no sanitizer report, every result
#       of a known shape) in J processes at once (default: one per core) until N inputs
#       have run in all; prints how many ran and how many per second.
# New inputs collect in build-fuzz/corpus; an input that fails is written to
# build-fuzz/artifacts/: copy it into fuzz/regressions/ so the ordinary suite replays it.
# Inputs are kept to 512 bytes (QUORVANI_FUZZ_MAX_LEN), four times as many per second as
# at 2048; the longest texts are regression rows.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
usage() {
  echo "usage: $0 [seconds] | --inputs N [--jobs J]" >&2
  exit 2
}

seconds=60
inputs=
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --inputs) [ $# -ge 2 ] || usage; inputs=$2; shift 2 ;;
    --jobs) [ $# -ge 2 ] || usage; jobs=$2; shift 2 ;;
    -*) usage ;;
    *) seconds=$1; shift ;;
  esac
done
for number in "$seconds" "$jobs" ${inputs:+"$inputs"}; do
  [[ "$number" =~ ^[1-9][0-9]*$ ]] || usage
done

build=${QUORVANI_FUZZ_BUILD_DIR:-$root/build-fuzz}
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build"
mkdir -p "$build/corpus" "$build/artifacts"
options=(-max_len="${QUORVANI_FUZZ_MAX_LEN:-512}" -timeout=10 -rss_limit_mb=2048
  -print_final_stats=1 -dict="$root/fuzz/engine.dict" -artifact_prefix="$build/artifacts/")
folders=("$build/corpus" "$root/fuzz/corpus" "$root/fuzz/regressions")

if [ -z "$inputs" ]; then
  log="$build/fuzz.log"
  status=0
  QUORVANI_FUZZ_STATS=1 "$build/fuzz_engine" -max_total_time="$seconds" "${options[@]}" \
    "${folders[@]}" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "fuzz: FAILED (exit $status); the input is in $build/artifacts/, the whole log in $log" >&2
    exit "$status"
  fi
  grep -E '^(Done|stat::|engine checks)' "$log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  echo "fuzz: passed, $runs inputs in $seconds s ($rate per second)"
  exit 0
fi

# Each of the J processes runs its share; libFuzzer writes the log of process i to
# fuzz-i.log in the folder it runs in.
logs="$build/lean-logs"
rm -rf "$logs"
mkdir -p "$logs"
share=$(((inputs + jobs - 1) / jobs))
start=$(date +%s.%N)
status=0
(cd "$logs" && "$build/fuzz_engine_lean" -jobs="$jobs" -workers="$jobs" -runs="$share" \
  "${options[@]}" "${folders[@]}" >"$logs/main.log" 2>&1) || status=$?
end=$(date +%s.%N)
runs=$(cat "$logs"/fuzz-*.log | sed -n 's/^stat::number_of_executed_units: *//p' |
  awk '{ n += $1 } END { print n + 0 }')
if [ "$status" -ne 0 ] || grep -lE '^(==[0-9]+==ERROR|SUMMARY: |.*runtime error:)' \
  "$logs"/fuzz-*.log >/dev/null; then
  for job in "$logs"/fuzz-*.log; do
    grep -qE '^(==[0-9]+==ERROR|SUMMARY: |.*runtime error:)' "$job" && tail -n 40 "$job"
  done
  echo "fuzz: FAILED (exit $status) after $runs inputs; the input is in $build/artifacts/," \
    "the logs in $logs" >&2
  exit $((status == 0 ? 1 : status))
fi
awk -v runs="$runs" -v start="$start" -v end="$end" -v jobs="$jobs" -v inputs="$inputs" 'BEGIN {
  seconds = end - start
  printf "fuzz: passed, %d inputs (%d asked) in %.0f s on %d processes: %.0f per second\n",
         runs, inputs, seconds, jobs, runs / seconds
  if (runs < inputs) exit 1
}'
