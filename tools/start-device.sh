#!/bin/sh
# Starts the staged device: the service host, which runs the registered device services (the
# weather service "QSW") until it is ended with Ctrl-C or SIGTERM.
set -eu
build=$1
device=$(cd "$2" && pwd)
export QOR_DEVICE_ROOT="$device"
out=$build/out
echo "device at $device; service host starting (Ctrl-C ends it)"
echo $$ > "$device/run/servicehost.pid"
exec "$out/servicehost"
