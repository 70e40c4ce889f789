#!/bin/sh
# Starts the staged device: the service host and whatever programs exist so far.
set -eu
build=$1
device=$(cd "$2" && pwd)
export QOR_DEVICE_ROOT="$device"
out=$build/out
if [ -x "$out/servicehost" ]; then
  exec "$out/servicehost"
fi
echo "device staged at $device; no device programs are built yet"
