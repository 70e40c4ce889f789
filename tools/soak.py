#!/usr/bin/env python3
"""Soak run of a busy device: stages a device from a build, starts it headless, drives it for a
number of minutes and samples it, then prints how each measured series grows per hour.

    tools/soak.py --build build --device /tmp/soak-device --minutes 30 [--interval 60]
                  [--csv samples.csv] [--globe-share 0.5]

Driving: ten followed cities (the weather program's set-up file) are forced to update once a
minute by a client of the service; for the first part of the run the weather program cycles its
screens (city list, next and previous pages, a city's menu); for the rest it shows the globe,
which tours the followed cities. Sampling (every --interval seconds): every process of the
device (found by its QOR_DEVICE_ROOT) - resident memory, open descriptors, threads, CPU seconds
used - and the registry files, the cache folders and the run folder.

At the end each series' least-squares slope per hour is printed, with the CPU seconds per minute
of every process in each phase (screens, globe). The device is stopped when the run ends or is
interrupted. `--globe-share 1` spends the whole run on the globe: its CPU seconds per minute of
touring, the figure the globe's drawing is judged by.

`--rest` measures a device at rest instead: nothing drives it and no city is forced. For the first
half of the run the weather program stands idle in front; then it is ended and the shell's Today
screen with its item is shown for the second half. Printed: every program's CPU seconds and
wake-ups (voluntary context switches of all its threads: each is a thread that slept and was
woken; the involuntary ones are preemptions, which grow with the machine's load, not with what
the program does) per hour in each phase. Needs a display-less machine or none: the screen program runs headless here.
"""

import argparse
import csv
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

CITIES = [("DE", "Berlin"), ("FR", "Paris"), ("GB", "London"), ("ES", "Madrid"), ("IT", "Rome"),
          ("NO", "Oslo"), ("JP", "Tokyo"), ("PE", "Lima"), ("EG", "Cairo"), ("AU", "Sydney")]
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
PAGE_KB = os.sysconf("SC_PAGE_SIZE") // 1024


def log(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", flush=True)


# ---- the device ---------------------------------------------------------------------------

class Device:
    def __init__(self, build, root):
        self.build = os.path.abspath(build)
        self.out = os.path.join(self.build, "out")
        self.root = os.path.abspath(root)
        # The build's own libraries first, also for a copy of a build's out/ folder kept elsewhere.
        libraries = self.out + (":" + os.environ["LD_LIBRARY_PATH"] if os.environ.get("LD_LIBRARY_PATH") else "")
        self.env = dict(os.environ, QOR_DEVICE_ROOT=self.root, QOR_SERVICE_TRACE="1",
                        SDL_VIDEODRIVER="offscreen", LD_LIBRARY_PATH=libraries)
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.starter = None
        self.forcing = None
        self.requests = []

    def tools_dir(self):
        return os.path.dirname(os.path.abspath(__file__))

    def stage(self):
        if os.path.exists(self.root):
            shutil.rmtree(self.root)
        subprocess.run([os.path.join(self.tools_dir(), "stage-device.sh"), self.build, self.root], env=self.env,
                       check=True, stdout=subprocess.DEVNULL)
        cities = "".join(f'<city country="{c}" city="{n}"/>' for c, n in CITIES)
        with open(os.path.join(self.root, "Program Files/Qor Weather/Setup.xml"), "w") as f:
            f.write(f'<?xml version="1.0"?>\n<setup><cities>{cities}</cities></setup>\n')

    def start(self):
        self.log = open(os.path.join(os.path.dirname(self.root), os.path.basename(self.root) + ".log"), "w")
        self.starter = subprocess.Popen([os.path.join(self.tools_dir(), "start-device.sh"), self.build, self.root],
                                        env=self.env, stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)

    def stop(self):
        if self.starter and self.starter.poll() is None:
            self.starter.send_signal(signal.SIGTERM)
            try:
                self.starter.wait(30)
            except subprocess.TimeoutExpired:
                os.killpg(self.starter.pid, signal.SIGKILL)
        # Anything of the device still running (the service's own children) ends with it.
        for pid in device_pids(self.root):
            try:
                os.kill(pid, signal.SIGTERM)
            except OSError:
                pass

    def screenctl(self, *args, timeout=30):
        try:
            return subprocess.run([os.path.join(self.out, "screenctl"), "--device", self.root, *args], env=self.env,
                                  capture_output=True, text=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def keys(self, *names):
        # Each key once the screen has been quiet for a while: a loaded machine may take seconds
        # to open a list or a menu, and a key sent before it is up goes to the screen under it.
        for name in names:
            self.screenctl("key", name)
            self.screenctl("idle", "800", "15000")

    def client(self, *steps, timeout=120):
        try:
            return subprocess.run([os.path.join(self.out, "weather_test_client"), "Soak", "-", *steps], env=self.env,
                                  capture_output=True, text=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def wait_ready(self, limit=120, follows=True):
        """Until the weather program's window is up and (with `follows`) it follows its cities."""
        end = time.time() + limit
        while time.time() < end:
            if self.starter.poll() is not None:
                raise RuntimeError("the device stopped while starting; see " + self.log.name)
            if not follows:
                if "Nimbra.exe" in process_names(self.root):
                    return
                time.sleep(2)
                continue
            done = self.client("requests", timeout=30)
            if done and done.returncode == 0:
                self.requests = [line.split() for line in done.stdout.splitlines() if line.startswith("request ")]
                if len(self.requests) >= len(CITIES) and "Nimbra.exe" in process_names(self.root):
                    return
            time.sleep(2)
        log(f"only {len(self.requests)} requests after {limit} s; going on")

    def force_cities(self):
        """Every followed city forced once, by a client of the service, in the background."""
        if self.forcing and self.forcing.is_alive():
            return
        steps = ["attach"]
        for fields in self.requests:  # request <id> source <source> city <code>
            steps += ["add", fields[3], fields[5]]
        for index in range(len(self.requests)):
            steps += ["update", str(index)]
        steps += ["wait", "50"]
        self.forcing = threading.Thread(target=self.client, args=steps, kwargs={"timeout": 58}, daemon=True)
        self.forcing.start()


# ---- sampling -----------------------------------------------------------------------------

def environ_root(pid):
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            for entry in f.read().split(b"\0"):
                if entry.startswith(b"QOR_DEVICE_ROOT="):
                    return entry[len(b"QOR_DEVICE_ROOT="):].decode(errors="replace")
    except OSError:
        pass
    return None


def device_pids(root):
    pids = []
    for name in os.listdir("/proc"):
        if name.isdigit() and int(name) != os.getpid() and environ_root(name) == root:
            pids.append(int(name))
    return pids


def program_name(pid):
    try:
        exe = os.readlink(f"/proc/{pid}/exe")
        return os.path.basename(exe.replace(" (deleted)", ""))
    except OSError:
        try:
            with open(f"/proc/{pid}/comm") as f:
                return f.read().strip()
        except OSError:
            return None


def process_names(root):
    return {program_name(pid) for pid in device_pids(root)}


# Programs that only serve the run (the forcing client, screenctl) are not measured.
IGNORED = {"weather_test_client", "screenctl", "sh", "dash", "bash", "start-device.sh", "sleep"}


def sample_process(pid):
    values = {}
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        values["cpu_s"] = (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
        with open(f"/proc/{pid}/statm") as f:
            values["rss_kb"] = int(f.read().split()[1]) * PAGE_KB
        values["threads"] = int(fields[17])
        switches = 0
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/status") as f:
                    for line in f:
                        if line.startswith("voluntary_ctxt_switches"):
                            switches += int(line.split()[1])
            except OSError:
                pass  # a thread that ended meanwhile
        values["wakeups"] = switches
        values["fds"] = len(os.listdir(f"/proc/{pid}/fd"))
        with open(f"/proc/{pid}/maps") as f:
            values["maps"] = sum(1 for _ in f)
    except (OSError, IndexError, ValueError):
        return None
    return values


def folder_size(path):
    total = 0
    for folder, _, files in os.walk(path):
        for name in files:
            try:
                total += os.lstat(os.path.join(folder, name)).st_size
            except OSError:
                pass
    return total


class Sampler:
    def __init__(self, root):
        self.root = root
        self.cpu_of_ended = {}   # program -> CPU seconds of its processes that ended
        self.last_cpu = {}       # pid -> (program, CPU seconds at the last sample)
        self.wakeups_of_ended = {}
        self.last_wakeups = {}
        self.rows = []

    def sample(self, phase):
        row = {"t_s": time.time(), "phase": phase}
        live = {}
        woken = {}
        for pid in device_pids(self.root):
            name = program_name(pid)
            if not name or name in IGNORED:
                continue
            values = sample_process(pid)
            if values is None:
                continue
            live[pid] = (name, values["cpu_s"])
            woken[pid] = (name, values["wakeups"])
            for key in ("rss_kb", "fds", "threads", "maps"):
                row[f"{name}.{key}"] = row.get(f"{name}.{key}", 0) + values[key]
            row[f"{name}.processes"] = row.get(f"{name}.processes", 0) + 1
        for pid, (name, cpu) in self.last_cpu.items():
            if pid not in live:
                self.cpu_of_ended[name] = self.cpu_of_ended.get(name, 0) + cpu
        self.last_cpu = live
        for name in {n for n, _ in live.values()} | set(self.cpu_of_ended):
            row[f"{name}.cpu_s"] = self.cpu_of_ended.get(name, 0) + sum(c for n, c in live.values() if n == name)
        for pid, (name, count) in self.last_wakeups.items():
            if pid not in woken:
                self.wakeups_of_ended[name] = self.wakeups_of_ended.get(name, 0) + count
        self.last_wakeups = woken
        for name in {n for n, _ in woken.values()} | set(self.wakeups_of_ended):
            row[f"{name}.wakeups"] = self.wakeups_of_ended.get(name, 0) + sum(
                c for n, c in woken.values() if n == name)
        for suffix in ("", "-wal", "-shm"):
            path = os.path.join(self.root, "registry.db" + suffix)
            row[f"registry.db{suffix}.bytes"] = os.path.getsize(path) if os.path.exists(path) else 0
        caches = 0
        for folder, dirs, _ in os.walk(self.root):
            for d in list(dirs):
                if "cache" in d.lower():
                    caches += folder_size(os.path.join(folder, d))
                    dirs.remove(d)
        row["caches.bytes"] = caches
        run = os.path.join(self.root, "run")
        row["run.entries"] = sum(len(files) + len(dirs) for _, dirs, files in os.walk(run)) if os.path.isdir(run) else 0
        row["device.bytes"] = folder_size(self.root)
        self.rows.append(row)
        return row


def slope_per_hour(points):
    """Least-squares slope of (seconds, value) points, per hour."""
    if len(points) < 2:
        return 0.0
    n = len(points)
    mean_t = sum(t for t, _ in points) / n
    mean_v = sum(v for _, v in points) / n
    var = sum((t - mean_t) ** 2 for t, _ in points)
    if var == 0:
        return 0.0
    return sum((t - mean_t) * (v - mean_v) for t, v in points) / var * 3600


def report(rows, phases):
    keys = sorted({k for row in rows for k in row if k not in ("t_s", "phase")})
    start = rows[0]["t_s"]
    print()
    print(f"{len(rows)} samples over {(rows[-1]['t_s'] - start) / 60:.1f} minutes")
    print(f"{'series':44} {'first':>14} {'last':>14} {'slope per hour':>16}")
    for key in keys:
        points = [(row["t_s"] - start, row[key]) for row in rows if key in row]
        if not points:
            continue
        print(f"{key:44} {points[0][1]:14.1f} {points[-1][1]:14.1f} {slope_per_hour(points):16.1f}")
    print()
    print("CPU seconds per minute, by phase")
    print_phase_rates(rows, phases, keys, "cpu_s", 1 / 60)


def phase_rate(rows, phase, key):
    """The phase's rate of a growing series per second: from the last sample before the phase
    (where there is one) to its last; None when the phase has too few samples."""
    inside = [row for row in rows if row["phase"] == phase and key in row]
    if not inside:
        return None
    before = [row for row in rows if row["t_s"] < inside[0]["t_s"] and key in row]
    first = before[-1] if before else inside[0]
    if first is inside[-1] or inside[-1]["t_s"] == first["t_s"]:
        return None
    return (inside[-1][key] - first[key]) / (inside[-1]["t_s"] - first["t_s"])


def print_phase_rates(rows, phases, keys, suffix, per_second):
    programs = sorted({k[:-len("." + suffix)] for k in keys if k.endswith("." + suffix)})
    print(f"{'program':24}" + "".join(f"{p:>12}" for p in phases))
    for program in programs:
        line = f"{program:24}"
        for phase in phases:
            rate = phase_rate(rows, phase, f"{program}.{suffix}")
            line += f"{'-':>12}" if rate is None else f"{rate / per_second:12.2f}"
        print(line)


def report_rest(rows, phases):
    keys = sorted({k for row in rows for k in row if k not in ("t_s", "phase")})
    print()
    print("At rest: CPU seconds per hour, by phase")
    print_phase_rates(rows, phases, keys, "cpu_s", 1 / 3600)
    print()
    print("At rest: wake-ups per hour, by phase")
    print_phase_rates(rows, phases, keys, "wakeups", 1 / 3600)


def rest(device, sampler, minutes, interval):
    """Half the run with the weather program idle in front, half on the Today screen."""
    device.screenctl("idle", "1500", "60000")
    half = minutes * 60 / 2
    for phase in ("front", "today"):
        if phase == "today":
            for pid in device_pids(device.root):
                if program_name(pid) == "Nimbra.exe":
                    os.kill(pid, signal.SIGTERM)
            device.screenctl("idle", "1500", "60000")
        sampler.sample(phase)
        end = time.time() + half
        while time.time() < end:
            if device.starter.poll() is not None:
                log("the device stopped")
                return
            time.sleep(max(0.0, min(interval, end - time.time())))
            row = sampler.sample(phase)
            log(f"{phase} sample {len(sampler.rows)}: " + ", ".join(
                f"{k.split('.')[0]} {row[k]:.2f} s" for k in sorted(row) if k.endswith(".cpu_s")))


# ---- the run ------------------------------------------------------------------------------

def cycle_screens(device, step):
    """One round of the weather program's screens, each ending back on the weather page: the
    city list and back, the next page and the previous one, the page's menu opened and closed."""
    rounds = [("f1", "escape"), ("right", "left"), ("f2", "escape"), ("down", "up")]
    device.keys(*rounds[step % len(rounds)])


def open_globe(device):
    """The globe from the page's menu (its last entry), once the page stands still; true when the
    screen then keeps moving (the globe tours and its sky steps through its frames)."""
    for attempt in range(3):
        device.screenctl("idle", "1500", "30000")
        device.keys("f2", "up", "action")
        quiet = device.screenctl("idle", "1000", "5000")
        if quiet is not None and quiet.returncode != 0 and "busy" in quiet.stderr:
            return True
        log(f"the globe did not show (attempt {attempt + 1}); back to the page")
        device.keys("escape", "escape")
    return False


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="the build folder (its out/ holds the programs)")
    parser.add_argument("--device", default="build/soak-device", help="where the device is staged (emptied first)")
    parser.add_argument("--minutes", type=float, default=30)
    parser.add_argument("--interval", type=float, default=60, help="seconds between samples")
    parser.add_argument("--globe-share", type=float, default=0.5, help="part of the run spent on the globe")
    parser.add_argument("--csv", help="write every sample here")
    parser.add_argument("--rest", action="store_true", help="measure the device at rest (see above)")
    args = parser.parse_args()

    device = Device(args.build, args.device)
    log(f"staging {device.root} from {device.build}")
    device.stage()
    device.start()
    sampler = Sampler(device.root)
    try:
        device.wait_ready(follows=not args.rest)
        log(f"device up: {len(device.requests)} requests, programs {sorted(n for n in process_names(device.root) if n)}")
        if args.rest:
            rest(device, sampler, args.minutes, args.interval)
            return finish(device, sampler, args, ["front", "today"], report_rest)
        start = time.time()
        end = start + args.minutes * 60
        globe_at = start + args.minutes * 60 * (1 - args.globe_share)
        next_sample = start
        next_force = start
        step = 0
        phase = "screens"
        sampler.sample(phase)
        next_sample += args.interval
        while time.time() < end:
            now = time.time()
            if device.starter.poll() is not None:
                log("the device stopped")
                break
            if now >= next_force:
                device.force_cities()
                next_force += 60
            if phase == "screens" and now >= globe_at:
                touring = open_globe(device)
                shown = os.path.join(os.path.dirname(device.root), os.path.basename(device.root) + "-globe.png")
                device.screenctl("screenshot", shown)
                log(f"globe {'touring' if touring else 'NOT SHOWN'} (the screen then: {shown})")
                # The globe's phase is measured from here: the screens' last sample.
                sampler.sample(phase)
                phase = "globe"
                next_sample = time.time() + args.interval
                continue
            if phase == "screens":
                cycle_screens(device, step)
                step += 1
            if now >= next_sample:
                row = sampler.sample(phase)
                next_sample += args.interval
                log(f"sample {len(sampler.rows)}: " + ", ".join(
                    f"{k.split('.')[0]} {row[k] / 1024:.0f} MB" for k in sorted(row) if k.endswith(".rss_kb")))
            time.sleep(max(0.0, min(2.0, next_sample - time.time())))
        sampler.sample(phase)
        device.screenctl("screenshot", os.path.join(os.path.dirname(device.root), "soak-end.png"))
    finally:
        device.stop()
    return finish(None, sampler, args, ["screens", "globe"], report)


def finish(device, sampler, args, phases, print_report):
    if device:
        device.stop()
    if args.csv:
        keys = sorted({k for row in sampler.rows for k in row})
        with open(args.csv, "w", newline="") as f:
            writer = csv.DictWriter(f, fieldnames=keys)
            writer.writeheader()
            writer.writerows(sampler.rows)
    print_report(sampler.rows, phases)
    return 0


if __name__ == "__main__":
    sys.exit(main())
