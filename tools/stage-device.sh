#!/bin/sh
# Stages a device folder from the build outputs, as the device's installer would: the libraries
# and the shell into \Windows, the programs that InstallComponent places into a setup folder, the main
# programs into their AppPath, then the installer step (the component's DLL value and
# InstallComponent, which registers the service and the built-in source).
set -eu
build=$1
device=$2
out=$build/out
setup="Temp/Qor Weather Setup"
mkdir -p "$device/Windows" "$device/Program Files/Qor Weather" "$device/run" "$device/$setup"
for f in Ambrel.dll coredll.dll Drisken.dll Maroval.dll Tessoly.dll Sendal.dll; do
  if [ -f "$out/$f" ]; then cp -f "$out/$f" "$device/Windows/"; fi
done
for f in Pellick.exe Quillon.exe Quillon.dll; do
  if [ -f "$out/$f" ]; then cp -f "$out/$f" "$device/$setup/"; fi
done
# The service options program's language file, read from beside the program.
if [ -f "$out/Quillon_en.txt" ]; then cp -f "$out/Quillon_en.txt" "$device/Windows/"; fi
for f in Nimbra.exe Corvale.exe; do
  if [ -f "$out/$f" ]; then cp -f "$out/$f" "$device/Program Files/Qor Weather/"; fi
done
# The cities database, generated at build time, in the main program's data folder.
if [ -f "$out/data/Weather.db" ]; then
  mkdir -p "$device/Program Files/Qor Weather/data"
  cp -f "$out/data/Weather.db" "$device/Program Files/Qor Weather/data/"
fi
# The weather program's language file, and its skin and layouts drawn at build time.
if [ -f "$out/Nimbra.txt" ]; then cp -f "$out/Nimbra.txt" "$device/Program Files/Qor Weather/"; fi
if [ -d "$out/skins/default" ]; then
  mkdir -p "$device/Program Files/Qor Weather/skins/default"
  cp -f "$out/skins/default/"* "$device/Program Files/Qor Weather/skins/default/"
fi
# The home-screen item's skins, drawn at build time, beside the programs.
if [ -d "$out/todayskins" ]; then
  mkdir -p "$device/Program Files/Qor Weather/Today"
  cp -rf "$out/todayskins/"* "$device/Program Files/Qor Weather/Today/"
fi
# One city to follow, so the weather program has a forecast to show at once; the program's
# set-up step imports it only while no city is followed.
cat > "$device/Program Files/Qor Weather/Setup.xml" <<'SETUP'
<?xml version="1.0"?>
<setup><cities><city country="DE" city="Berlin"/></cities></setup>
SETUP
# The device's shell keeps its device path, as do its Control Panel and its panel host (which
# shows the weather program as a panel: Windows/PanelHost.exe "\Windows\Sendal.dll" "QOR Weather").
cp -f "$out/shell32.exe" "$device/Windows/"
for f in ctlpnl.exe PanelHost.exe; do
  if [ -f "$out/$f" ]; then cp -f "$out/$f" "$device/Windows/"; fi
done
# Programs left running from an earlier start would hold the old files. A pid file can outlive
# its process (and the number be given to another), so only a process still running the
# program the file names is stopped.
stop_left_over() {
  pidfile="$device/run/$1.pid"
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  running=$(readlink "/proc/$pid/exe" 2>/dev/null || true)
  running=${running% (deleted)}
  if [ -n "$pid" ] && [ -n "$running" ] && [ "$running" = "$(readlink -f "$2")" ]; then
    kill "$pid" 2>/dev/null || true
  fi
  rm -f "$pidfile"
}
stop_left_over servicehost "$out/servicehost"
stop_left_over screen "$out/screen"
stop_left_over shell "$device/Windows/shell32.exe"
stop_left_over Nimbra "$device/Program Files/Qor Weather/Nimbra.exe"
stop_left_over localforecast "$out/localforecast"
stop_left_over weatherlayers "$out/weatherlayerserver"
# The device's colour theme: a blue base hue (150 of 240) that themed drawing follows.
QOR_DEVICE_ROOT=$(cd "$device" && pwd) "$out/devicetheme" 0x19696
QOR_DEVICE_ROOT=$(cd "$device" && pwd) "$out/qorinstall" "\\Temp\\Qor Weather Setup" --app-path "\\Program Files\\Qor Weather\\"
echo "device staged in $device"
