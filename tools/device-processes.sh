# Shell functions the device scripts share (sourced, not run): which processes belong to a
# device, ending them, and clearing what lives only while the device runs.
#
# A process belongs to a device when its environment names the device's root in
# QOR_DEVICE_ROOT: the scripts start the device's programs so, and every program a device
# program starts (CreateProcess) gets the same root. The scripts themselves do not carry it (nor
# do their subshells and helpers), so that they never count among the device's processes: a
# script started with it starts again without it.
if [ -n "${QOR_DEVICE_ROOT+set}" ]; then exec env -u QOR_DEVICE_ROOT /bin/sh "$0" "$@"; fi

# The folder $1 names, its links resolved ($1 as given when it is not a folder). A relative $1 is
# taken from the folder $2 when given.
resolved_folder() {
  (
    if [ -n "${2:-}" ]; then CDPATH='' cd -P -- "$2" 2>/dev/null || exit 1; fi
    CDPATH='' cd -P -- "$1" 2>/dev/null && pwd -P
  ) || printf '%s\n' "$1"
}

# The ids of the processes of this user that belong to the device at $1, leaving out the calling
# script and the processes that started it. A process names its device as it was started:
# "build/device/", "../device" from its own folder or a link to it name the same device, so the
# folders are compared resolved (a relative one from the process's working folder).
device_pids() {
  _root=$(resolved_folder "$1")
  _skip=" $$ "
  _p=$$
  while [ "${_p:-0}" -gt 1 ]; do
    _p=$(sed 's/.*) //' "/proc/$_p/stat" 2>/dev/null | cut -d' ' -f2) || break
    _skip="$_skip${_p:-0} "
  done
  grep -azH '^QOR_DEVICE_ROOT=' /proc/[0-9]*/environ 2>/dev/null | tr '\0' '\n' |
    while IFS= read -r _line; do
      _pid=${_line#/proc/}
      _pid=${_pid%%/environ:*}
      _named=${_line#*/environ:QOR_DEVICE_ROOT=}
      case "$_pid" in '' | *[!0-9]*) continue ;; esac
      case "$_skip" in *" $_pid "*) continue ;; esac
      _given=$_named
      # An empty root is the folder "device" where the program runs, as the platform takes it.
      [ -n "$_named" ] || _named=device
      if [ "$_named" != "$1" ] && [ "$_named" != "$_root" ]; then
        case "$_named" in
          /*) _named=$(resolved_folder "$_named") ;;
          *) _named=$(resolved_folder "$_named" "/proc/$_pid/cwd") ;;
        esac
        [ "$_named" = "$_root" ] || continue
      fi
      # A value holding a line break reads as more than one line: only a process whose
      # environment holds the whole entry read is taken.
      grep -qzxF -e "QOR_DEVICE_ROOT=$_given" "/proc/$_pid/environ" 2>/dev/null || continue
      echo "$_pid"
    done
}

# Whether process $1 still runs (a process that ended but was not waited for does not).
pid_alive() {
  [ -r "/proc/$1/status" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null
}

# "name(pid) name(pid) ..." for the processes named (each by its program file's name).
describe_pids() {
  _text=""
  for _pid in "$@"; do
    _exe=$(readlink "/proc/$_pid/exe" 2>/dev/null || true)
    _exe=${_exe% (deleted)}
    _text="$_text ${_exe##*/}($_pid)"
  done
  echo "${_text# }"
}

# Ends the processes named: SIGTERM, which each device program takes as a close, then SIGKILL for
# any that has not ended 5 seconds later.
end_pids() {
  # shellcheck disable=SC2086
  kill -TERM "$@" 2>/dev/null || true
  _tries=0
  while [ $_tries -lt 50 ]; do
    _alive=""
    for _pid in "$@"; do pid_alive "$_pid" && _alive="$_alive $_pid"; done
    [ -n "$_alive" ] || return 0
    sleep 0.1
    _tries=$((_tries + 1))
  done
  # shellcheck disable=SC2086
  echo "device: killing what did not end on SIGTERM: $(describe_pids $_alive)" >&2
  # shellcheck disable=SC2086
  kill -KILL $_alive 2>/dev/null || true
  for _pid in $_alive; do
    while pid_alive "$_pid"; do sleep 0.05; done
  done
}

# Ends every process of the device at $1. A program may start another as it ends (the service
# host its receiver, a program its helper), which the first look did not see: the device is
# looked at again after each round, until no process of it is left (ten rounds at most). $2,
# when given, is said on standard error with the processes' names when there are any (why they
# are ended).
end_device_processes() {
  _round=0
  while :; do
    _pids=$(device_pids "$1" | tr '\n' ' ')
    [ -n "${_pids% }" ] || return 0
    _round=$((_round + 1))
    if [ $_round -gt 10 ]; then
      # shellcheck disable=SC2086
      echo "device: programs kept starting while it stopped; left running: $(describe_pids $_pids)" >&2
      return 0
    fi
    # shellcheck disable=SC2086
    [ -z "${2:-}" ] || [ $_round -gt 1 ] || echo "device: ending $2: $(describe_pids $_pids)" >&2
    # shellcheck disable=SC2086
    end_pids $_pids
  done
}

# Empties the device's run/ folder (the window counters and table, sockets, surfaces, locks, pid
# files) when no process of the device runs any more; the service's log files stay. A device too
# deep for socket paths in its run folder has its sockets in a short folder of the user's,
# "<XDG_RUNTIME_DIR or /tmp>/qor-<uid>/<hash>", holding a file "root" that names the device:
# that folder goes too. Call it after end_device_processes.
clear_run_folder() {
  _run="$1/run"
  [ -z "$(device_pids "$1")" ] || return 0
  mkdir -p "$_run"
  find "$_run" -mindepth 1 -maxdepth 1 ! -name service.log ! -name service.log.1 -exec rm -rf {} +
  _root=$(resolved_folder "$1")
  _uid=$(id -u)
  for _base in /tmp "${XDG_RUNTIME_DIR:-/tmp}"; do
    for _note in "$_base/qor-$_uid"/*/root; do
      [ -f "$_note" ] && [ ! -L "$_note" ] || continue
      # Another device's folder may go between the look and the read: it is passed over.
      _named=$(head -c 4096 "$_note" 2>/dev/null) || continue
      [ "$_named" = "$1" ] || [ "$(resolved_folder "$_named")" = "$_root" ] || continue
      rm -rf "${_note%/root}"
    done
  done
}
