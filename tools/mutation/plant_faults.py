#!/usr/bin/env python3
"""Plants small faults in an area's sources one at a time and tells which ones its tests catch.

A planted fault is one realistic slip: a comparison off by one (`<` for `<=`), a condition
turned round (`==` for `!=`, `&&` for `||`), a constant one off, a truth value flipped. For each
one the area's targets are rebuilt and its tests run; a fault that fails a test (or the build of
a test) is caught, one that passes every test survived and shows a test that is missing.

    tools/mutation/plant_faults.py --build build [--areas tools/mutation/areas.json] \
        [--area NAME ...] [--per-area 12] [--seed 1] [--list]

The same seed picks the same faults, so a run before and after new tests compares like with
like. Every file is put back as it was, also when the run is interrupted.
"""
import argparse
import json
import os
import random
import re
import signal
import subprocess
import sys
import time
from pathlib import Path

# Each rule: a pattern and what it becomes. Patterns look at code with strings and comments
# blanked out, so only code is changed.
RULES = [
    (r"(?<=\s)<(?=\s)", "<="),
    (r"<=", "<"),
    (r"(?<=\s)>(?=\s)", ">="),
    (r">=", ">"),
    (r"==", "!="),
    (r"!=", "=="),
    (r"&&", "||"),
    (r"\|\|", "&&"),
    (r"(?<=[\s(])\+ 1\b", "- 1"),
    (r"(?<=[\s(])- 1\b", "+ 1"),
    (r"\breturn true;", "return false;"),
    (r"\breturn false;", "return true;"),
    (r"\breturn TRUE;", "return FALSE;"),
    (r"\breturn FALSE;", "return TRUE;"),
    (r"(?<![\w.])([2-9]|[1-9]\d{1,3})(?![\w.'])", None),  # a number, one more
]


def blank_strings_and_comments(text):
    """The text with string and character literals and comments replaced by spaces (same length)."""
    out = list(text)
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out[i:j] = " " * (j - i)
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out[i:j] = [" " if ch != "\n" else "\n" for ch in text[i:j]]
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out[i:j] = " " * (j - i)
            i = j
        else:
            i += 1
    return "".join(out)


def candidate_faults(path):
    text = path.read_text(encoding="utf-8")
    code = blank_strings_and_comments(text)
    faults = []
    line_starts = [0] + [m.end() for m in re.finditer("\n", text)]
    for pattern, replacement in RULES:
        for m in re.finditer(pattern, code):
            line_no = next(k for k in range(len(line_starts) - 1, -1, -1) if line_starts[k] <= m.start())
            line = text[line_starts[line_no]:text.find("\n", m.start())]
            stripped = line.strip()
            if stripped.startswith("#") or "static_assert" in line or stripped.startswith("case "):
                continue
            new = replacement if replacement is not None else str(int(m.group(0)) + 1)
            faults.append({"file": str(path), "start": m.start(), "end": m.end(), "old": m.group(0), "new": new,
                           "line": line_no + 1, "text": stripped[:100]})
    return faults


def run(cmd, timeout):
    try:
        return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        return -1


def run_tests(build, binary, timeout):
    """Runs one test program whole, as one process, stopping at its first failure."""
    out = (build / "out").resolve()
    env = dict(os.environ, QOR_BUILD_OUT=str(out), QOR_SOURCE_DIR=str(Path(".").resolve()))
    try:
        return subprocess.run([str(out / binary), "--gtest_fail_fast"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, env=env, timeout=timeout, cwd=out).returncode
    except subprocess.TimeoutExpired:
        return -1


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--areas", default=str(Path(__file__).with_name("areas.json")))
    ap.add_argument("--area", action="append", help="only these areas (repeatable)")
    ap.add_argument("--per-area", type=int, default=12)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--list", action="store_true", help="only list the faults that would be planted")
    ap.add_argument("--test-timeout", type=int, default=600)
    args = ap.parse_args()

    areas = json.loads(Path(args.areas).read_text())
    chosen = [a for a in areas if not args.area or a["name"] in args.area]
    build = Path(args.build)
    originals = {}

    def restore(*_):
        for p, t in originals.items():
            Path(p).write_text(t, encoding="utf-8")
        originals.clear()

    signal.signal(signal.SIGINT, lambda *a: (restore(), sys.exit(130)))
    signal.signal(signal.SIGTERM, lambda *a: (restore(), sys.exit(143)))

    summary = []
    for area in chosen:
        files = sorted({p for g in area["sources"] for p in Path(".").glob(g)})
        faults = [f for p in files for f in candidate_faults(p)]
        rng = random.Random(f"{args.seed}:{area['name']}")
        picked = rng.sample(faults, min(args.per_area, len(faults)))
        print(f"== {area['name']}: {len(picked)} of {len(faults)} possible faults", flush=True)
        caught = survived = unbuilt = 0
        if not args.list:
            # The tests must pass before anything is planted, or every fault would count as caught.
            run(["cmake", "--build", str(build), "--target", *area["build"], *area["tests"]], 1800)
            broken = [t for t in area["tests"] if run_tests(build, t, args.test_timeout) != 0]
            if broken:
                print(f"  skipped: {', '.join(broken)} fail(s) without any planted fault", flush=True)
                continue
        for f in picked:
            where = f"{f['file']}:{f['line']}: {f['old']} -> {f['new']}   {f['text']}"
            if args.list:
                print("  " + where)
                continue
            text = Path(f["file"]).read_text(encoding="utf-8")
            originals[f["file"]] = text
            Path(f["file"]).write_text(text[:f["start"]] + f["new"] + text[f["end"]:], encoding="utf-8")
            started = time.time()
            try:
                built = run(["cmake", "--build", str(build), "--target", *area["build"], *area["tests"]], 1800) == 0
                if not built:
                    # A fault the compiler refuses is no fault a test could miss.
                    unbuilt += 1
                    verdict = "not built"
                else:
                    failed = any(run_tests(build, t, args.test_timeout) != 0 for t in area["tests"])
                    verdict = "caught" if failed else "SURVIVED"
                    caught += failed
                    survived += not failed
            finally:
                restore()
            print(f"  {verdict:9} {time.time() - started:5.0f}s  {where}", flush=True)
        if not args.list:
            # Leave the build matching the sources again.
            run(["cmake", "--build", str(build), "--target", *area["build"], *area["tests"]], 1800)
            summary.append((area["name"], caught, caught + survived, unbuilt))
    if summary:
        print("\narea: caught / planted (not built)")
        for name, c, t, u in summary:
            print(f"  {name}: {c} / {t} ({u})")


if __name__ == "__main__":
    main()
