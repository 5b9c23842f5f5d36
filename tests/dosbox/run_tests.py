#!/usr/bin/python3
"""Runs the DOSBox integration tests: every test_*.py in this folder.

    run_tests.py --build BUILDDIR [--source SRCDIR] [-j N] [-k PATTERN] [-v]

Each test class runs in its own worker process (with its own Xvfb), up to
N at a time.  Prints every failure, a summary, and exits non-zero when a
test failed or a class could not run.
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RESULT_TAG = "@@ZEM-DOSBOX-RESULT@@ "


def worker(test_ids, verbose):
    sys.path.insert(0, HERE)
    suite = unittest.defaultTestLoader.loadTestsFromNames(test_ids.split(","))
    res = unittest.TextTestRunner(stream=sys.stdout, verbosity=2 if verbose else 1).run(suite)
    sys.stdout.flush()
    print(RESULT_TAG + json.dumps({
        "run": res.testsRun, "failures": len(res.failures), "errors": len(res.errors),
        "skipped": len(res.skipped), "unexpected": len(res.unexpectedSuccesses),
        "skips": ["%s: %s" % (t.id(), why) for t, why in res.skipped]}))
    return 0 if res.wasSuccessful() else 1


def discover(pattern):
    """Work items: one per test class ("module.Class", or with a pattern the
    matching test ids of that class joined by commas)."""
    sys.path.insert(0, HERE)
    suite = unittest.defaultTestLoader.discover(HERE, pattern="test_*.py", top_level_dir=HERE)
    classes = []
    picked = {}

    def walk(s):
        for t in s:
            if isinstance(t, unittest.TestSuite):
                walk(t)
            else:
                if isinstance(t, unittest.loader._FailedTest):
                    classes.append(t.id())
                    continue
                cid = "%s.%s" % (type(t).__module__, type(t).__qualname__)
                if pattern and pattern not in t.id():
                    continue
                if cid not in classes:
                    classes.append(cid)
                picked.setdefault(cid, []).append(t.id())
    walk(suite)
    if pattern:
        return [",".join(picked[c]) if c in picked else c for c in classes]
    return classes


def check_tools():
    missing = [t for t in ("dosbox", "Xvfb", "xdotool", "as", "ld") if not shutil.which(t)]
    if missing:
        sys.exit("run_tests.py: missing programs: %s (Debian: dosbox xvfb xdotool binutils)"
                 % " ".join(missing))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--source", default=os.path.dirname(os.path.dirname(HERE)))
    ap.add_argument("-j", "--jobs", type=int, default=min(8, len(os.sched_getaffinity(0)) or 1))
    ap.add_argument("-k", dest="pattern", default=None, help="run only tests whose id contains this")
    ap.add_argument("-v", "--verbose", action="store_true")
    ap.add_argument("--keep", action="store_true", help="keep the sessions' temporary folders")
    ap.add_argument("--worker", help=argparse.SUPPRESS)
    args = ap.parse_args()

    os.environ["ZEM_BUILD_DIR"] = os.path.abspath(args.build)
    os.environ["ZEM_SOURCE_DIR"] = os.path.abspath(args.source)
    if args.keep:
        os.environ["ZEM_DOSBOX_KEEP"] = "1"
    if args.worker:
        return worker(args.worker, args.verbose)

    check_tools()
    classes = discover(args.pattern)
    if not classes:
        print("no tests found")
        return 1
    t0 = time.time()
    totals = {"run": 0, "failures": 0, "errors": 0, "skipped": 0, "unexpected": 0}
    broken, skips = [], []

    def run(cid):
        t = time.time()
        p = subprocess.run([sys.executable, os.path.abspath(__file__), "--build", os.path.abspath(args.build),
                            "--source", args.source, "--worker", cid]
                           + (["-v"] if args.verbose else []) + (["--keep"] if args.keep else []),
                           stdin=subprocess.DEVNULL, capture_output=True, text=True,
                           errors="replace", cwd=HERE)
        return cid, p, time.time() - t

    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        for cid, p, secs in pool.map(run, classes):
            out = p.stdout + p.stderr
            result = None
            lines = []
            for line in out.splitlines():
                if line.startswith(RESULT_TAG):
                    result = json.loads(line[len(RESULT_TAG):])
                else:
                    lines.append(line)
            ok = result is not None and p.returncode == 0
            label = cid if "," not in cid else cid.split(",")[0].rsplit(".", 1)[0]
            if result:
                status = "ok" if ok else "FAILED"
                print("%-60s %3d tests %5.1f s  %s" % (label, result["run"], secs, status))
                for k in totals:
                    totals[k] += result[k]
                skips += result["skips"]
            else:
                print("%-60s could not run" % label)
                broken.append(cid)
            if not ok or args.verbose:
                print("\n".join("    " + l for l in lines))
            sys.stdout.flush()

    for s in skips:
        print("skipped: " + s)
    print("\nDOSBox tests: %d run, %d failures, %d errors, %d skipped, %d classes broken, %.1f s"
          % (totals["run"], totals["failures"], totals["errors"], totals["skipped"],
             len(broken), time.time() - t0))
    bad = totals["failures"] or totals["errors"] or totals["unexpected"] or broken
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
