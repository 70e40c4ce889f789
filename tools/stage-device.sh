#!/bin/sh
# Stages a device folder from the build outputs, as the device's installer would:
# the files into their device folders. Grows as deliverables land.
set -eu
build=$1
device=$2
out=$build/out
mkdir -p "$device/Windows" "$device/Program Files/Qor Weather" "$device/run"
for f in Ambrel.dll Pellick.exe Drisken.dll Maroval.dll Tessoly.dll Quillon.exe Sendal.dll Quillon.dll; do
  [ -f "$out/$f" ] && cp -f "$out/$f" "$device/Windows/"
done
for f in Nimbra.exe Corvale.exe; do
  [ -f "$out/$f" ] && cp -f "$out/$f" "$device/Program Files/Qor Weather/"
done
echo "device staged in $device"
