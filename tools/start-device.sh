#!/bin/sh
# Starts the staged device: the service host, which runs the registered device services (the
# weather service "QSW"), the screen program and the shell with the desktop. With a display the
# device's screen appears in a window (SCREEN_SCALE=<factor> sets its zoom); without one it runs
# headless, and `screenctl --device <device> screenshot shot.png` takes a picture of it.
#
# Ctrl-C, SIGTERM or closing the screen's window stops the device: every program running on it
# ends, those the shell or the service started included (any process whose QOR_DEVICE_ROOT
# names the device), and run/ is emptied but for the service's log. The device also stops when
# the service host ends, saying why. Programs still running from an earlier start are ended
# first, and named, and run/ starts empty.
set -eu
build=$1
device=$(cd "$2" && pwd)
out=$build/out
run="$device/run"
. "$(dirname "$0")/device-processes.sh"

end_device_processes "$device" "programs still running from an earlier start of $device"
clear_run_folder "$device"
mkdir -p "$run"

stopped=0
stop() {
  trap - EXIT INT TERM
  [ $stopped = 0 ] || return 0
  stopped=1
  end_device_processes "$device"
  wait 2>/dev/null || true
  clear_run_folder "$device"
  echo "device stopped" >&2
}
trap stop EXIT
trap 'exit 0' INT TERM

# The service host keeps its own pid file (run/servicehost.pid) while it runs; the service tells
# what it does on standard error and in run/service.log (QOR_SERVICE_TRACE=0 silences it).
# Each program gets the device root in its environment; this script does not, so that it never
# counts itself among the device's processes.
QOR_SERVICE_TRACE=${QOR_SERVICE_TRACE:-1} QOR_DEVICE_ROOT="$device" "$out/servicehost" &
host=$!
if [ -n "${SCREEN_SCALE:-}" ]; then QOR_DEVICE_ROOT="$device" "$out/screen" --scale "$SCREEN_SCALE" & else QOR_DEVICE_ROOT="$device" "$out/screen" & fi
screen=$!
QOR_DEVICE_ROOT="$device" "$device/Windows/shell32.exe" &
# The weather program: its set-up step (the city of Setup.xml), then the program itself. Unless
# NIMBRA_LOCAL_FORECAST=0, a forecast server on this machine feeds the built-in provider, so the
# followed city has a forecast without the network.
nimbra="$device/Program Files/Qor Weather/Nimbra.exe"
if [ -x "$nimbra" ]; then
  if [ "${NIMBRA_LOCAL_FORECAST:-1}" != 0 ] && [ -x "$out/localforecast" ]; then
    QOR_DEVICE_ROOT="$device" "$out/localforecast" &
  fi
  # Unless NIMBRA_LOCAL_LAYERS=0, the globe's weather layers come from a server on this machine too.
  if [ "${NIMBRA_LOCAL_LAYERS:-1}" != 0 ] && [ -x "$out/weatherlayerserver" ]; then
    QOR_DEVICE_ROOT="$device" "$out/weatherlayerserver" --device > /dev/null &
  fi
  # The service host makes its window, and the shell's home-screen item joins the service as
  # a client before the program's first city is followed, so it shares that city's forecasts.
  sleep 2
  QOR_DEVICE_ROOT="$device" "$nimbra" Configure || true
  QOR_DEVICE_ROOT="$device" "$nimbra" &
fi
echo "device at $device: service host, screen, shell and weather program running (Ctrl-C ends them)"
echo "screenshot: $out/screenctl --device $device screenshot shot.png"

# Runs until the screen or the service host ends (or a signal comes); then says which and why.
while pid_alive "$screen" && pid_alive "$host"; do sleep 1; done
if ! pid_alive "$host"; then ended=$host what="the service host"; else ended=$screen what="the screen program"; fi
status=0
wait "$ended" || status=$?
if [ "$status" -gt 128 ]; then why="was killed (signal $(kill -l $((status - 128))))"; else why="ended (status $status)"; fi
echo "device: $what $why; stopping the device" >&2
