#!/bin/sh
# stop-device.sh <device folder> [<program>]
#
# Stops the device at <device folder> and nothing else on the machine: the start script running
# it (tools/start-device.sh) is asked to stop as SIGTERM asks it, and waited for; then whatever
# still runs on the device (any process whose QOR_DEVICE_ROOT names it, however it spelled the
# folder) is ended and run/ is emptied as the start script's stop empties it.
#
# With a program's file name ("Nimbra.exe"), ends only that program's processes on the device,
# each asked with SIGTERM (a device program then closes its windows and ends as if closed) and
# killed 5 seconds later if it has not ended; the device runs on. Exits 1 when none runs.
set -eu
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -d "$1" ]; then
  echo "usage: $0 <device folder> [<program file name>]" >&2
  exit 2
fi
device=$(cd "$1" && pwd)
. "$(dirname "$0")/device-processes.sh"

if [ $# -eq 2 ]; then
  pids=""
  for pid in $(device_pids "$device"); do
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null || true)
    exe=${exe% (deleted)}
    [ "${exe##*/}" != "$2" ] || pids="$pids $pid"
  done
  if [ -z "$pids" ]; then
    echo "device: no $2 runs on $device" >&2
    exit 1
  fi
  # shellcheck disable=SC2086
  echo "device: ending $(describe_pids $pids)" >&2
  # shellcheck disable=SC2086
  end_pids $pids
  exit 0
fi

# The start script says its id in run/; only a start script of this device is taken at its word.
starter=$(head -c 32 "$device/run/start-device.pid" 2>/dev/null || true)
case "$starter" in '' | *[!0-9]*) starter="" ;; esac
if [ -n "$starter" ] && pid_alive "$starter" &&
  tr '\0' '\n' < "/proc/$starter/cmdline" 2>/dev/null | grep -q 'start-device\.sh$'; then
  kill -TERM "$starter" 2>/dev/null || true
  # Its own stop ends the programs (5 seconds at most for each round) and clears run/.
  tries=0
  while pid_alive "$starter" && [ $tries -lt 600 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
fi
end_device_processes "$device" "programs of $device"
clear_run_folder "$device"
echo "device stopped: $device" >&2
