#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench/ unless QUORVANI_BENCH_DIR says otherwise)
# and runs them all: the engine, the generator, the mistake diagnosis (with its simulated class),
# the check of a line of working, the path's exercises and the history, the class server (30
# senders at once, the class board), then the window against a same-content reference and a
# bare Qt window under a private X server (start-up, idle with the sounds played, answer
# latencies, the progress window's program), then the sound path. Each figure is printed beside
# its target; the exit status is 2 when a target is missed, 1 when something failed to run.
# Options go to bench_window: --runs N (start-ups of each, 20), --idle SECONDS (60, 0 skips),
# --latency-runs N (200).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUORVANI_BENCH_DIR:-$root/build-bench}
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANI_BENCH=ON > /dev/null
cmake --build "$build" --target bench_engine bench_generator bench_diagnosi bench_riga \
  bench_percorso \
  bench_bare_window bench_same_content \
  quorvani_bench bench_latency bench_window quorvani quorvani-progressi quorvani_progressi_bench \
  bench_storico bench_progressi bench_sounds bench_classe

echo "== engine"
"$build/bench/bench_engine"
echo "== generator"
"$build/bench/bench_generator"
# 2 when its median misses the target; the rest of the run goes on.
echo "== diagnosis"
diagnosis_status=0
"$build/bench/bench_diagnosi" || diagnosis_status=$?
echo "== lines of working"
riga_status=0
"$build/bench/bench_riga" || riga_status=$?
# 2 when a step's median draw misses the target.
echo "== path"
path_status=0
"$build/bench/bench_percorso" || path_status=$?

# A private runtime and data folder: no real home, no real record is touched.
scratch=$(mktemp -d)
pulse_pid=""
cleanup() {
  if [ -n "$pulse_pid" ]; then kill "$pulse_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -m 0700 "$scratch/runtime"
mkdir "$scratch/data" "$scratch/home"
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/data"

# The history of games: one generated school year (10,000 games, 500,000 answers) shared by
# the queries' benchmark and the opening of the progress window.
echo "== history"
mkdir "$scratch/storico"
QUORVANI_STORICO_DIR="$scratch/storico" "$build/bench/bench_storico"
progress_status=0
QUORVANI_STORICO_DIR="$scratch/storico" QT_QPA_PLATFORM=offscreen \
  "$build/bench/bench_progressi" 2> /dev/null || progress_status=$?

# The class server: a PostgreSQL 15 server of its own (skipped, saying so, without one).
echo "== class server"
classe_status=0
"$build/bench/bench_classe" || classe_status=$?

# A private sound server with a null sink, so that the sounds take the path they take on a
# desktop (opening, starting and stopping streams); without one they fail at once.
if command -v pulseaudio > /dev/null &&
  HOME="$scratch/home" pulseaudio -n -D --exit-idle-time=-1 --system=false \
    -L "module-native-protocol-unix auth-anonymous=1" -L "module-null-sink sink_name=bench_sink" \
    -L module-always-sink 2> "$scratch/pulse.log"; then
  pulse_pid=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
  echo "sound: a private PulseAudio server with a null sink"
else
  echo "sound: no sound server (the sounds fail at once)"
fi

echo "== window"
cd "$build/bench"
# The programs' own warnings (no sound device...) are shown only if the launcher fails.
status=0
# Wide enough for the game and the same-content reference side by side.
xvfb-run -a -s "-screen 0 1400x800x24 -nolisten tcp" \
  ./bench_window --bare ./bench_bare_window --reference ./bench_same_content \
  --game ../bin/quorvani_bench \
  --latency ../bin/bench_latency --progressi ../bin/quorvani_progressi_bench \
  --storico "$scratch/storico" "$@" 2> "$scratch/stderr" || status=$?
# 2 is the launcher's "a target was missed"; anything else is a failure to run.
if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
  cat "$scratch/stderr" >&2
fi
if [ "$status" -eq 0 ]; then status=$progress_status; fi
if [ "$status" -eq 0 ]; then status=$diagnosis_status; fi
if [ "$status" -eq 0 ]; then status=$riga_status; fi
if [ "$status" -eq 0 ]; then status=$path_status; fi
if [ "$classe_status" -ne 0 ]; then status=1; fi

# The sound path on its own: memory, start-up, what a key press pays, a killed or stopped
# server. Its own figures, with no target; a failure to run fails the run (status 1).
echo "== sounds"
sound_status=0
"$build/bench/bench_sounds" --runs 1 || sound_status=$?
if [ "$sound_status" -ne 0 ]; then status=1; fi
exit "$status"
