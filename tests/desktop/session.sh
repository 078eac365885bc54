#!/usr/bin/env bash
# Runs a command inside its own X server, session bus and accessibility bus, with private data,
# config and runtime folders, within a time limit. Whatever it starts is ended on the way out.
#   session.sh [--screen WxHxD] [--limit SECONDS] [--wm openbox] -- command...
# With --wm openbox a real window manager places, frames and raises the windows, as on a
# desktop (package openbox); without it no window has a frame or a title bar.
# The command sees QUORVANI_SESSION_DIR (scratch folder) and XDG_DATA_HOME.
set -euo pipefail

screen=1024x768x24
limit=120
wm=${QUORVANI_SESSION_WM:-}
while [ $# -gt 0 ]; do
  case $1 in
    --screen) screen=$2; shift 2 ;;
    --limit) limit=$2; shift 2 ;;
    --wm) wm=$2; shift 2 ;;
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
  export QUORVANI_SESSION_INNER=1 QUORVANI_SESSION_WM=$wm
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

# Inside the X server and the session bus: the accessibility bus, the window manager if asked
# for, then the command.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
manager=
trap 'kill $launcher $manager 2>/dev/null || true; wait $launcher $manager 2>/dev/null || true' EXIT
case $wm in
  "") ;;
  openbox)
    if ! command -v openbox >/dev/null; then
      echo "session: openbox is not installed (package openbox)" >&2
      exit 77
    fi
    # Its own settings folder, so that nothing of the machine's desktop changes what it does.
    mkdir -p "$XDG_CONFIG_HOME/openbox"
    openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >"$QUORVANI_SESSION_DIR/openbox.log" 2>&1 &
    manager=$!
    # It manages the screen once it names itself on the root window.
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
    if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      echo "session: openbox did not start: $(cat "$QUORVANI_SESSION_DIR/openbox.log")" >&2
      exit 1
    fi
    ;;
  *) echo "session: no window manager named $wm" >&2; exit 2 ;;
esac
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$@"
