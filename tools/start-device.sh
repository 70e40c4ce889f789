#!/bin/sh
# Starts the staged device: the service host, which runs the registered device services (the
# weather service "QSW"), the screen program and the shell with the desktop. With a display the
# device's screen appears in a window (SCREEN_SCALE=<factor> sets its zoom); without one it runs
# headless, and `screenctl --device <device> screenshot shot.png` takes a picture of it.
# Ctrl-C, SIGTERM or closing the screen's window ends them all.
set -eu
build=$1
device=$(cd "$2" && pwd)
export QOR_DEVICE_ROOT="$device"
out=$build/out
run="$device/run"
mkdir -p "$run"

pids=""
stop() {
  trap - EXIT INT TERM
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -f "$run/screen.pid" "$run/shell.pid" "$run/Nimbra.pid" "$run/localforecast.pid" "$run/weatherlayers.pid"
}
trap stop EXIT
trap 'exit 0' INT TERM

# The service host keeps its own pid file (run/servicehost.pid) while it runs; the service tells
# what it does on standard error and in run/service.log (QOR_SERVICE_TRACE=0 silences it).
QOR_SERVICE_TRACE=${QOR_SERVICE_TRACE:-1} "$out/servicehost" &
host=$!
pids="$pids $host"
if [ -n "${SCREEN_SCALE:-}" ]; then "$out/screen" --scale "$SCREEN_SCALE" & else "$out/screen" & fi
screen=$!
echo $screen > "$run/screen.pid"
pids="$pids $screen"
"$device/Windows/shell32.exe" &
echo $! > "$run/shell.pid"
pids="$pids $!"
# The weather program: its set-up step (the city of Setup.xml), then the program itself. Unless
# NIMBRA_LOCAL_FORECAST=0, a forecast server on this machine feeds the built-in provider, so the
# followed city has a forecast without the network.
nimbra="$device/Program Files/Qor Weather/Nimbra.exe"
if [ -x "$nimbra" ]; then
  if [ "${NIMBRA_LOCAL_FORECAST:-1}" != 0 ] && [ -x "$out/localforecast" ]; then
    "$out/localforecast" &
    echo $! > "$run/localforecast.pid"
    pids="$pids $!"
  fi
  # Unless NIMBRA_LOCAL_LAYERS=0, the globe's weather layers come from a server on this machine too.
  if [ "${NIMBRA_LOCAL_LAYERS:-1}" != 0 ] && [ -x "$out/weatherlayerserver" ]; then
    "$out/weatherlayerserver" --device > /dev/null &
    echo $! > "$run/weatherlayers.pid"
    pids="$pids $!"
  fi
  # The service host makes its window, and the shell's home-screen item joins the service as
  # a client before the program's first city is followed, so it shares that city's forecasts.
  sleep 2
  "$nimbra" Configure || true
  "$nimbra" &
  echo $! > "$run/Nimbra.pid"
  pids="$pids $!"
fi
echo "device at $device: service host, screen, shell and weather program running (Ctrl-C ends them)"
echo "screenshot: $out/screenctl --device $device screenshot shot.png"

# Runs until the screen or the service host ends (or a signal comes).
while kill -0 "$screen" 2>/dev/null && kill -0 "$host" 2>/dev/null; do sleep 1; done
