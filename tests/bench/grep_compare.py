#!/usr/bin/python3
"""Whole processes side by side: ZEM against grep -F on the same files.

    tests/bench/grep_compare.py [--build build] [--runs 15] [--single-only]
    cmake --build build --target grep_compare   (the same, building first)

The files: the converted trans-de-en list (build/tools/dictconv over
/usr/share/trans/de-en) and ten copies of it (192 MB); without trans-de-en a
synthetic list of the same size from build/tools/dictgen. They are made once
in BUILD/bench-data/.

What is timed, each as a whole process from start to exit, the commands
interleaved round by round, medians of --runs rounds after one warm-up:
- grep -F -c WORD FILE, in the C locale (its fastest);
- the windowed search pass (build/tests/bench/zem_pass: the look-up screen
  on the in-memory console, one SearchPass, no key to wait for) with a word
  found nowhere: screen mode ("mon") and file mode ("dat"), from the line
  start ("eng") and anywhere ("all");
- when build/host/zem has the one-shot mode: zem -d FILE WORD and
  zem --exact -d FILE WORD against grep -F WORD FILE, a word found nowhere
  and words found often; the output goes into a file (grep stops at the
  first hit when its output is /dev/null).

Also the peak resident set of every command, from one extra run under
/usr/bin/time (its "Maximum resident set size"; the ru_maxrss of a process
started straight from Python would report Python's size). Without
/usr/bin/time (Debian package "time") it is left out.

Prints the medians and the ratios ZEM / grep (1.0 and below: ZEM is as fast
or faster). For the windowed pass also "net": its time less that of the same
driver over a one-line dictionary (the start-up of the test driver, which is
not zem's), against the whole grep process.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

NOWHERE = ["xylophonic", "Xylofonzq"]  # Xylofonzq: grep's best case
OFTEN = ["house", "Haus"]
TRANS = "/usr/share/trans/de-en"
SINGLE_SIZE = 19441379  # the converted trans-de-en 1.9


def prepare(build):
    data = os.path.join(build, "bench-data")
    os.makedirs(data, exist_ok=True)
    one = os.path.join(data, "single.zem")
    ten = os.path.join(data, "ten.zem")
    conv = os.path.join(build, "tools", "dictconv")
    use_trans = os.path.exists(TRANS) and os.path.exists(conv)
    if os.path.exists(one) and use_trans and os.path.getmtime(conv) > os.path.getmtime(one):
        os.remove(one)  # made by an older converter
    if not os.path.exists(one):
        if use_trans:
            subprocess.run([conv, TRANS, one], check=True, stderr=subprocess.DEVNULL)
        else:
            gen = os.path.join(build, "tools", "dictgen")
            subprocess.run([gen, str(SINGLE_SIZE), one], check=True)
    if not os.path.exists(ten) or os.path.getsize(ten) != 10 * os.path.getsize(one):
        with open(one, "rb") as f:
            text = f.read()
        with open(ten + ".tmp", "wb") as f:
            for _ in range(10):
                f.write(text)
        os.replace(ten + ".tmp", ten)
    return [("single", one), ("ten", ten)]


class Runner:
    """Runs commands as whole processes; output into a scratch file."""

    def __init__(self, workdir):
        self.out = os.path.join(workdir, "out")
        self.env = dict(os.environ, LC_ALL="C")
        self.workdir = workdir

    def peak_rss(self, argv):
        """Peak resident set in KB of one run; 0 without /usr/bin/time."""
        if not os.path.exists("/usr/bin/time"):
            self.once(argv)
            return 0
        p = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, env=self.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        return int(p.stderr.split()[-1])

    def once(self, argv):
        fd = os.open(self.out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        null = os.open(os.devnull, os.O_RDWR)
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, self.env,
                              file_actions=[(os.POSIX_SPAWN_DUP2, null, 0),
                                            (os.POSIX_SPAWN_DUP2, fd, 1),
                                            (os.POSIX_SPAWN_DUP2, null, 2)])
        _, status = os.waitpid(pid, 0)
        elapsed = time.perf_counter() - start
        os.close(fd)
        os.close(null)
        return elapsed, os.waitstatus_to_exitcode(status)

    def output(self):
        with open(self.out, "rb") as f:
            return f.read()

    def medians(self, commands, runs):
        """commands: name -> argv. Returns name -> (median ms, peak RSS KB)."""
        times = {n: [] for n in commands}
        rss = {n: self.peak_rss(argv) for n, argv in commands.items()}  # also warms up
        for _ in range(runs):
            for n, argv in commands.items():
                times[n].append(self.once(argv)[0])
        return {n: (statistics.median(times[n]) * 1000, rss[n]) for n in commands}


def has_oneshot(zem):
    if not os.path.exists(zem):
        return False
    try:
        p = subprocess.run([zem, "--help"], stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=10)
    except (subprocess.TimeoutExpired, OSError):
        return False
    return p.returncode == 0 and b"--exact" in p.stdout


def check_pass(runner, argv, what):
    _, code = runner.once(argv)
    text = runner.output()
    if code != 0 or not (b"Keine" in text or b"Datei geschrieben" in text):
        sys.exit("unexpected result of %s: %r" % (what, text))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build")
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--zem", help="the zem to time (default BUILD/host/zem)")
    ap.add_argument("--no-pass", action="store_true",
                    help="leave out the windowed pass")
    ap.add_argument("--single-only", action="store_true",
                    help="only the single list (quick)")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    driver = os.path.join(build, "tests", "bench", "zem_pass")
    zem = os.path.abspath(args.zem) if args.zem else os.path.join(build, "host", "zem")
    if not os.path.exists(driver):
        sys.exit("%s is missing: cmake --build %s --target zem_pass" % (driver, args.build))
    files = prepare(build)
    if args.single_only:
        files = files[:1]
    oneshot = has_oneshot(zem)
    workdir = tempfile.mkdtemp(prefix="zemgrep.")
    os.chdir(workdir)  # hit files of "dat" go here
    runner = Runner(workdir)
    tiny = os.path.join(workdir, "one-line.zem")
    with open(tiny, "wb") as f:
        f.write(b"a=b\r\n")
    ratios = []
    for label, path in files:
        size = os.path.getsize(path)
        print("\n== %s: %s, %d bytes" % (label, path, size))
        for w in NOWHERE:
            _, code = runner.once(["grep", "-F", "-c", w, path])
            if code != 1:
                sys.exit("%s occurs in %s" % (w, path))
            commands = {"grep -F -c": ["grep", "-F", "-c", w, path]}
            if not args.no_pass:
                commands["driver, 1 line"] = [driver, tiny, w, "all", "mon"]
            for mode in ("eng", "all") if not args.no_pass else ():
                for out in ("mon", "dat"):
                    argv = [driver, path, w, mode, out]
                    check_pass(runner, argv, " ".join(argv))
                    commands["pass %s %s" % (mode, out)] = argv
            if oneshot:
                commands["grep -F"] = ["grep", "-F", w, path]
                commands["zem"] = [zem, "-d", path, w]
                commands["zem --exact"] = [zem, "--exact", "-d", path, w]
            m = medians_report(runner, commands, args.runs, w, ratios, label)
        if oneshot:
            for w in OFTEN:
                commands = {"grep -F": ["grep", "-F", w, path],
                            "zem": [zem, "-d", path, w],
                            "zem --exact": [zem, "--exact", "-d", path, w]}
                medians_report(runner, commands, args.runs, w, ratios, label)
    print("\n== ratios ZEM / grep, medians of %d runs (net: less the driver's"
          " start-up)" % args.runs)
    for label, word, name, base, r, net in ratios:
        print("  %-6s %-11s %-13s / %-10s %5.2f%s" % (
            label, word, name, base, r, "" if net is None else "   net %5.2f" % net))
    if not oneshot:
        print("\n(build/host/zem has no one-shot mode: only the windowed pass)")
    subprocess.run(["rm", "-rf", workdir])


def medians_report(runner, commands, runs, word, ratios, label):
    m = runner.medians(commands, runs)
    print("  %s" % word)
    for n, (ms, kb) in m.items():
        print("    %-14s %8.1f ms   peak RSS %6d KB" % (n, ms, kb))
    for n, (ms, _) in m.items():
        net = None
        if n.startswith("pass"):
            base = "grep -F -c"
            net = (ms - m["driver, 1 line"][0]) / m[base][0]
        elif n.startswith("zem"):
            base = "grep -F"
        else:
            continue
        ratios.append((label, word, n, base, ms / m[base][0], net))
    return m


if __name__ == "__main__":
    main()
