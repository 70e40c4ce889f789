#!/bin/sh
# Stages a device folder from the build outputs, as the device's installer would: the libraries
# and the shell into \Windows, the programs that InstallComponent places into a setup folder, the main
# programs into their AppPath, then the installer step (the component's DLL value and
# InstallComponent, which registers the service and the built-in source).
#
# Programs still running on the device would hold the old files, mapped: they are ended first
# (every process whose QOR_DEVICE_ROOT names this device), run/ is emptied of what they left,
# and each file is written beside its place under a passing name and then renamed over the old
# one, never written into a file a program may still have mapped.
set -eu
build=$1
device=$2
out=$build/out
setup="Temp/Qor Weather Setup"
. "$(dirname "$0")/device-processes.sh"
mkdir -p "$device/Windows" "$device/Program Files/Qor Weather" "$device/run" "$device/$setup"
# The device's folder (its registry with the favourites, server settings and proxy strings) is the
# device user's alone.
chmod 700 "$device"
root=$(cd "$device" && pwd)
end_device_processes "$root" "programs still running on the device being staged"
clear_run_folder "$root"

# put <file> <target file>: the file into place as a whole.
put() {
  cp "$1" "$2.staging.$$"
  mv -f "$2.staging.$$" "$2"
}
# put_into <folder> <file>...: each file that exists into the folder.
put_into() {
  _to=$1
  shift
  for _f in "$@"; do
    if [ -f "$_f" ]; then put "$_f" "$_to/${_f##*/}"; fi
  done
}
# put_tree <folder> <target folder>: every file under the folder, keeping its place in it.
put_tree() {
  (cd "$1" && find . -type f) | while IFS= read -r _f; do
    mkdir -p "$2/$(dirname "$_f")"
    put "$1/$_f" "$2/$_f"
  done
}
for f in Ambrel.dll coredll.dll Drisken.dll Maroval.dll Tessoly.dll Sendal.dll; do put_into "$device/Windows" "$out/$f"; done
for f in Pellick.exe Quillon.exe Quillon.dll; do put_into "$device/$setup" "$out/$f"; done
# The service options program's language file, read from beside the program.
put_into "$device/Windows" "$out/Quillon_en.txt"
for f in Nimbra.exe Corvale.exe; do put_into "$device/Program Files/Qor Weather" "$out/$f"; done
# The cities database, generated at build time, in the main program's data folder.
if [ -f "$out/data/Weather.db" ]; then
  mkdir -p "$device/Program Files/Qor Weather/data"
  put "$out/data/Weather.db" "$device/Program Files/Qor Weather/data/Weather.db"
fi
# The weather program's language file, and its skin and layouts drawn at build time.
put_into "$device/Program Files/Qor Weather" "$out/Nimbra.txt"
if [ -d "$out/skins/default" ]; then put_tree "$out/skins/default" "$device/Program Files/Qor Weather/skins/default"; fi
# The home-screen item's skins, drawn at build time, beside the programs.
if [ -d "$out/todayskins" ]; then put_tree "$out/todayskins" "$device/Program Files/Qor Weather/Today"; fi
# One city to follow, so the weather program has a forecast to show at once; the program's
# set-up step imports it only while no city is followed.
cat > "$device/Program Files/Qor Weather/Setup.xml.staging.$$" <<'SETUP'
<?xml version="1.0"?>
<setup><cities><city country="DE" city="Berlin"/></cities></setup>
SETUP
mv -f "$device/Program Files/Qor Weather/Setup.xml.staging.$$" "$device/Program Files/Qor Weather/Setup.xml"
# The device's shell keeps its device path, as do its Control Panel and its panel host (which
# shows the weather program as a panel: Windows/PanelHost.exe "\Windows\Sendal.dll" "QOR Weather").
put "$out/shell32.exe" "$device/Windows/shell32.exe"
for f in ctlpnl.exe PanelHost.exe; do put_into "$device/Windows" "$out/$f"; done
# The device's colour theme: a blue base hue (150 of 240) that themed drawing follows.
QOR_DEVICE_ROOT=$root "$out/devicetheme" 0x19696
QOR_DEVICE_ROOT=$root "$out/qorinstall" "\\Temp\\Qor Weather Setup" --app-path "\\Program Files\\Qor Weather\\"
echo "device staged in $device"
