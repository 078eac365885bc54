#!/usr/bin/env bash
# Runs a command inside its own X server, session bus and accessibility bus, with private data,
# config and runtime folders, within a time limit. Whatever it starts is ended on the way out.
#   session.sh [--screen WxHxD] [--limit SECONDS] -- command...
# The command sees QUORVANI_SESSION_DIR (scratch folder) and XDG_DATA_HOME.
set -euo pipefail

screen=1024x768x24
limit=120
while [ $# -gt 0 ]; do
  case $1 in
    --screen) screen=$2; shift 2 ;;
    --limit) limit=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done

if [ "${QUORVANI_SESSION_INNER:-}" != 1 ]; then
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvani-session.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/runtime" "$scratch/data" "$scratch/config" "$scratch/cache"
  chmod 700 "$scratch/runtime"
  export QUORVANI_SESSION_DIR=$scratch
  export XDG_RUNTIME_DIR=$scratch/runtime XDG_DATA_HOME=$scratch/data
  export XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache
  unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS QT_QPA_PLATFORM
  export QUORVANI_SESSION_INNER=1
  # The outer limit is a last resort: the driver has its own, shorter waits. A server that cannot
  # be reached (exit 75) is started once more on another display.
  for attempt in 1 2; do
    status=0
    # Display numbers from a spread start, so that runs side by side do not race for one.
    # -noreset: by default the server resets when its last client leaves (xdpyinfo below, the
    # accessibility bus launcher), and a client connecting meanwhile is turned away.
    timeout -k 10 "$limit" xvfb-run -a -n $((100 + ($$ + attempt * 97) % 800)) \
      -s "-screen 0 $screen -nolisten tcp -noreset" dbus-run-session -- "$0" "$@" || status=$?
    [ "$status" -eq 75 ] || break
  done
  exit $status
fi

# The server answers before anything is started on it.
for _ in $(seq 50); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
if ! xdpyinfo >/dev/null 2>&1; then
  echo "session: the X server on $DISPLAY does not answer" >&2
  exit 75
fi

# Inside the X server and the session bus: the accessibility bus, then the command.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill "$launcher" 2>/dev/null || true; wait "$launcher" 2>/dev/null || true' EXIT
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$@"
