#!/bin/sh
# Starts the staged device: the service host, which runs the registered device services (the
# weather service "QSW"), the screen program and the shell with the desktop. With a display the
# device's screen appears in a window (SCREEN_SCALE=<factor> sets its zoom); without one it runs
# headless, and `screenctl --device <device> screenshot shot.png` takes a picture of it.
#
# Ctrl-C, SIGTERM, SIGHUP or closing the screen's window stops the device: every program running
# on it ends, those the shell or the service started included (any process whose
# QOR_DEVICE_ROOT names the device), and run/ is emptied but for the service's log. Once the stop
# has begun it runs to its end: a second Ctrl-C does not cut it short. `tools/stop-device.sh
# <device>` stops it from elsewhere. The device also stops when
# the service host ends, saying why; a shell that ends is started again. Programs still running
# from an earlier start are ended first, and named, and run/ starts empty.
set -eu
# A shell can't trap a signal that was ignored when it started, and a program that a script
# starts in the background (`make run &`, a wrapper that gives it a virtual display) starts with
# SIGINT ignored: Ctrl-C or SIGINT to the group then ended the device's programs unseen by this
# script, which said only that the service host had ended. Started so, it starts again with
# SIGINT as a terminal gives it.
sigint_ignored() {
  _ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' "/proc/$$/status" 2>/dev/null) || return 1
  case "${_ignored#"${_ignored%?}"}" in [2367abefABEF]) return 0 ;; *) return 1 ;; esac
}
if sigint_ignored && env --default-signal=INT true 2>/dev/null; then exec env --default-signal=INT /bin/sh "$0" "$@"; fi
build=$1
device=$(cd "$2" && pwd)
out=$build/out
run="$device/run"
. "$(dirname "$0")/device-processes.sh"

end_device_processes "$device" "programs still running from an earlier start of $device"
clear_run_folder "$device"
mkdir -p "$run"
# Who runs the device, for tools/stop-device.sh.
echo $$ > "$run/start-device.pid"

stopped=0
# The stop ignores the signals that would end it half-way (a second Ctrl-C, the terminal
# closing), and so do the commands it runs, which are in the terminal's foreground group too;
# a command that fails does not end it either.
stop() {
  trap '' INT TERM HUP
  trap - EXIT
  set +e
  [ $stopped = 0 ] || return 0
  stopped=1
  end_device_processes "$device"
  wait 2>/dev/null
  clear_run_folder "$device"
  echo "device stopped" >&2
}
trap stop EXIT
# Ctrl-C (SIGINT, which the terminal sends the device's programs too), SIGTERM and SIGHUP are said
# as such, not as the end of whichever program the signal happened to end first. The handler
# ignores them at once, so a second one arriving before the stop begins cannot end it either.
trap 'trap "" INT TERM HUP; echo "device: Ctrl-C; stopping the device" >&2; exit 0' INT
trap 'trap "" INT TERM HUP; echo "device: SIGTERM; stopping the device" >&2; exit 0' TERM
trap 'trap "" INT TERM HUP; echo "device: SIGHUP; stopping the device" >&2; exit 0' HUP

# The service host keeps its own pid file (run/servicehost.pid) while it runs; the service tells
# what it does on standard error and in run/service.log (QOR_SERVICE_TRACE=0 silences it).
# Each program gets the device root in its environment; this script does not, so that it never
# counts itself among the device's processes.
QOR_SERVICE_TRACE=${QOR_SERVICE_TRACE:-1} QOR_DEVICE_ROOT="$device" "$out/servicehost" &
host=$!
if [ -n "${SCREEN_SCALE:-}" ]; then QOR_DEVICE_ROOT="$device" "$out/screen" --scale "$SCREEN_SCALE" & else QOR_DEVICE_ROOT="$device" "$out/screen" & fi
screen=$!
# The shell: the desktop, the Start menu and the home screen. Ended while the device runs (a
# person can't close it: it was killed), it is started again, and said; a shell started again
# that ends within 10 seconds can't stay up, and the device stops saying so.
start_shell() {
  QOR_DEVICE_ROOT="$device" "$device/Windows/shell32.exe" &
  shell=$!
  shell_started=$(date +%s)
}
start_shell
shell_restarted=0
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
  # The set-up step follows its city through the service's window, and the shell's home-screen
  # item shares that city's forecasts when it is among the service's clients by then: waited
  # for, as long as it takes up to a limit, after which the program starts all the same.
  if ! "$out/devicewait" --device "$device" service-client Tessoly 20000; then
    echo "device: starting the weather program without that; the home screen may not show its city's forecast" >&2
  fi
  QOR_DEVICE_ROOT="$device" "$nimbra" Configure || true
  QOR_DEVICE_ROOT="$device" "$nimbra" &
fi
echo "device at $device: service host, screen, shell and weather program running (Ctrl-C ends them)"
echo "screenshot: $out/screenctl --device $device screenshot shot.png"

# Sets $why to how process $1, which has ended, ended: "was killed (signal KILL)" or "ended
# (status 0)". (Waited for here, not in a subshell, which could not wait for it.)
how_it_ended() {
  _status=0
  wait "$1" || _status=$?
  if [ "$_status" -gt 128 ]; then why="was killed (signal $(kill -l $((_status - 128))))"; else why="ended (status $_status)"; fi
}

# Runs until the screen or the service host ends (or a signal comes); then says which and why.
# A shell that ended is started again, and said.
while pid_alive "$screen" && pid_alive "$host"; do
  if ! pid_alive "$shell"; then
    how_it_ended "$shell"
    if [ $shell_restarted = 1 ] && [ $(($(date +%s) - shell_started)) -lt 10 ]; then
      echo "device: the shell $why again within 10 seconds of its restart; stopping the device" >&2
      exit 0
    fi
    echo "device: the shell $why; starting it again" >&2
    start_shell
    shell_restarted=1
  fi
  sleep 1
done
if ! pid_alive "$host"; then ended=$host what="the service host"; else ended=$screen what="the screen program"; fi
how_it_ended "$ended"
echo "device: $what $why; stopping the device" >&2
