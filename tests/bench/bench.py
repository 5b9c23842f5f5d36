#!/usr/bin/python3
"""zem against ripgrep and GNU grep, whole processes, and zem's peak memory.

    cmake --build build --target bench          (builds what it needs first)
    tests/bench/bench.py --build build [--runs 15] [--single-only]
        [--word W ...] [--zem PATH] [--no-oneshot] [--no-pass] [--no-memory] [--markdown FILE]

The files: the converted trans-de-en list (build/tools/dictconv over
/usr/share/trans/de-en) and ten copies of it; without trans-de-en a
synthetic list of the same size from build/tools/dictgen (the tables then
say so). They are made once in BUILD/bench-data/.

Every figure is a whole process from fork() to its exit, started by
BUILD/tests/bench/benchrun, which also reads the child's peak resident set
from wait4(). Nothing is subtracted from either side. The commands of one
comparison run in rounds, each round all of them, the order reversed every
other round, after one warm-up round that is not counted; the tables give
the median wall time and, in brackets, its minimum and maximum, and for
the one-shot also the median processor time (user and system on all
processors: a program that searches on several threads shows it there). A
ratio is the ratio of the two medians; its brackets give the smallest and
largest ratio of the two commands within one round. Output goes into a file (grep stops
at its first hit when its output is /dev/null); LC_ALL=C for every command.

What is compared:
- `zem -d FILE WORD` against `rg -F -i` and `grep -F -i`, or against
  `rg -F` and `grep -F` for a word whose case zem keeps (a capital after the
  first letter, as in PhD); `zem --exact` against `rg -F` and `grep -F`.
  The words: one found nowhere, a rare one, a frequent one, one with many
  hits, a rare one whose first byte is the most common one of the list, one
  with a capital and one with a capital inside. The hit counts of zem and of
  its peer are checked against each other (a difference is marked in the
  table).
- the cost of reading the file at all: BUILD/tests/bench/readblocks, read()
  in 256 KB blocks, beside the word found nowhere;
- the windowed pass of the look-up screen (BUILD/tests/bench/zem_pass: the
  screen drawn on the in-memory console and one search pass from the line
  start "eng" or anywhere "all", into the output window "mon" or the hit
  file "dat"; "rank" the native screen's ranked pass with the forgiving
  match, "order" the file-order pass byte for byte) with the word found
  nowhere, against `rg -F -i`/`grep -F -i` and `rg -F`/`grep -F` as for
  the one-shot, the pass's process start included;
- zem's peak resident set on hostile inputs (any input must stay within
  32 MB): the word `a` (most lines a hit) with an unbounded -n on the ten
  copies, 50 MB
  through a pipe, and one ranking group of millions of 2-byte lines.

Prints Markdown tables (with --markdown FILE also into FILE); exits with 1
when zem went over 32 MB.
"""
import argparse
import os
import platform
import statistics
import subprocess
import sys
import tempfile

TRANS = "/usr/share/trans/de-en"
SINGLE_SIZE = 19529626  # the converted trans-de-en 1.9
# (word, class); the first is found nowhere.
WORDS = [
    ("xylophonic", "absent"),
    ("xylophone", "rare"),
    ("house", "frequent"),
    ("ung", "many hits"),
    ("esoteric", "first byte common"),
    ("Haus", "capital"),
    ("PhD", "inner capital"),
]
MEMORY_LIMIT_KB = 32 * 1024
PIPE_BYTES = 50 * 1000 * 1000
TWO_BYTE_LINES = 8 * 1000 * 1000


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
            subprocess.run([conv, TRANS, one + ".tmp"], check=True, stderr=subprocess.DEVNULL)
        else:
            gen = os.path.join(build, "tools", "dictgen")
            subprocess.run([gen, str(SINGLE_SIZE), one + ".tmp"], check=True)
        os.replace(one + ".tmp", one)
    if not os.path.exists(ten) or os.path.getsize(ten) != 10 * os.path.getsize(one):
        with open(one, "rb") as f:
            text = f.read()
        with open(ten + ".tmp", "wb") as f:
            for _ in range(10):
                f.write(text)
        os.replace(ten + ".tmp", ten)
    return use_trans, [("single", one), ("ten copies", ten)]


def keeps_case(word):
    """zem WORD compares the case only of a word with a capital after its
    first letter that is not all capitals (PhD, McDonald); Haus and HAUS
    also find haus."""
    return any(c.isupper() for c in word[1:]) and not word.isupper()


def line_count(path):
    n = 0
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            n += block.count(b"\n")
    return n


def size_label(path):
    return "%.1f MB" % (os.path.getsize(path) / 1e6)


class Run:
    __slots__ = ("seconds", "rss_kb", "code", "out_bytes", "cpu")

    def __init__(self, line):
        f = line.split()
        self.seconds, self.rss_kb = float(f[0]), int(f[1])
        self.code, self.out_bytes, self.cpu = int(f[2]), int(f[3]), float(f[4])


class Runner:
    """Starts each command through benchrun; output into a scratch file."""

    def __init__(self, benchrun, workdir):
        self.benchrun = benchrun
        self.out = os.path.join(workdir, "out")
        self.env = dict(os.environ, LC_ALL="C")
        self.env.pop("ZEM_FILE_ORDER", None)  # the passes choose their order

    def once(self, argv, pipe_file=None, drain=False, limit_mb=0):
        cmd = [self.benchrun]
        if pipe_file:
            cmd += ["-p", pipe_file]
        cmd += ["-D"] if drain else ["-o", self.out]
        if limit_mb:
            cmd += ["-m", str(limit_mb)]
        p = subprocess.run(cmd + ["--"] + argv, env=self.env, capture_output=True, text=True)
        if p.returncode != 0:
            sys.exit("benchrun failed on %s: %s" % (" ".join(argv), p.stderr.strip()))
        return Run(p.stdout)

    def output_lines(self):
        with open(self.out, "rb") as f:
            return f.read().count(b"\n")

    def rounds(self, commands, runs):
        """commands: name -> argv. One warm-up round, then `runs` rounds,
        every other one in reverse order. Returns name -> list of Run, and
        name -> lines of output of the warm-up."""
        names = list(commands)
        lines = {}
        for n in names:
            r = self.once(commands[n])
            if r.code not in (0, 1):
                sys.exit("%s ended with %d" % (" ".join(commands[n]), r.code))
            lines[n] = self.output_lines()
        result = {n: [] for n in names}
        for i in range(runs):
            for n in names if i % 2 == 0 else reversed(names):
                result[n].append(self.once(commands[n]))
        return result, lines


def ms(runs):
    t = [r.seconds * 1000 for r in runs]
    return statistics.median(t), min(t), max(t)


def cell_ms(runs):
    m, lo, hi = ms(runs)
    digits = 1 if m < 100 else 0
    return "%.*f (%.*f–%.*f)" % (digits, m, digits, lo, digits, hi)


def cpu_ms(runs):
    m = statistics.median(r.cpu * 1000 for r in runs)
    return "%.*f" % (1 if m < 100 else 0, m)


def cell_ratio(a, b):
    per_round = [x.seconds / y.seconds for x, y in zip(a, b)]
    return "%.2f (%.2f–%.2f)" % (ms(a)[0] / ms(b)[0], min(per_round), max(per_round))


def mark(word_lines, peer_lines):
    return "" if word_lines == peer_lines else " ≠ %d" % peer_lines


def oneshot_tables(runner, zem, readblocks, files, words, runs, out):
    for label, path in files:
        out("\n### One-shot `zem`, %s (%s), %d runs\n" % (label, size_label(path), runs))
        out("| word (hits) | command | zem, ms | `rg`, ms | `grep`, ms | zem ÷ rg | zem ÷ grep "
            "| cpu ms, zem / rg | zem peak |")
        out("|---|---|---|---|---|---|---|---|---|")
        for index, (w, cls) in enumerate(words):
            commands = {
                "zem": [zem, "-d", path, w],
                "zem --exact": [zem, "--exact", "-d", path, w],
                "rg -F": ["rg", "-F", w, path],
                "grep -F": ["grep", "-F", w, path],
                "rg -F -i": ["rg", "-F", "-i", w, path],
                "grep -F -i": ["grep", "-F", "-i", w, path],
            }
            if index == 0:
                commands["read"] = [readblocks, path]
            r, lines = runner.rounds(commands, runs)
            peer = "-F" if keeps_case(w) else "-F -i"
            for name, flags in (("zem", peer), ("zem --exact", "-F")):
                hits = lines[name]
                rg, grep = "rg " + flags, "grep " + flags
                out("| %s, %s (%s) | `%s` vs `%s` | %s | %s%s | %s%s | %s | %s | %s | %s |" % (
                    w, cls, format(hits, ","), name, flags, cell_ms(r[name]),
                    cell_ms(r[rg]), mark(hits, lines[rg]),
                    cell_ms(r[grep]), mark(hits, lines[grep]),
                    cell_ratio(r[name], r[rg]), cell_ratio(r[name], r[grep]),
                    "%s / %s" % (cpu_ms(r[name]), cpu_ms(r[rg])),
                    "%.1f MB" % (max(x.rss_kb for x in r[name]) / 1024)))
            if "read" in r:
                read_line = ("Reading the file at all (`readblocks`: read() in 256 KB blocks): "
                             "%s ms; %s: zem ÷ read %s, zem --exact ÷ read %s." % (
                                 cell_ms(r["read"]), w, cell_ratio(r["zem"], r["read"]),
                                 cell_ratio(r["zem --exact"], r["read"])))
        out("\n" + read_line)


def check_pass(runner, argv):
    r = runner.once(argv)
    with open(runner.out, "rb") as f:
        text = f.read()
    if r.code != 0 or not (b"Keine" in text or b"Datei geschrieben" in text):
        sys.exit("unexpected result of %s: %r" % (" ".join(argv), text))


def pass_table(runner, driver, files, word, runs, out):
    out("\n### Windowed pass of the look-up screen, %s, %d runs\n" % (word, runs))
    out("| file | pass | pass, ms | `rg`, ms | `grep`, ms | pass ÷ rg | pass ÷ grep |")
    out("|---|---|---|---|---|---|---|")
    # The ranked pass matches as zem WORD does, the file-order pass byte for
    # byte; each stands against the peers' equivalent.
    rank_flags = "-F -i"
    for label, path in files:
        commands, passes = {}, {}
        for flags in dict.fromkeys([rank_flags, "-F"]):
            commands["rg " + flags] = ["rg"] + flags.split() + [word, path]
            commands["grep " + flags] = ["grep"] + flags.split() + [word, path]
        for order, flags in (("rank", rank_flags), ("order", "-F")):
            for mode in ("eng", "all"):
                for dest in ("mon", "dat"):
                    name = "%s %s %s" % (order, mode, dest)
                    commands[name] = [driver, path, word, mode, dest, order]
                    check_pass(runner, commands[name])
                    passes[name] = flags
        r, _ = runner.rounds(commands, runs)
        for name, flags in passes.items():
            rg, grep = "rg " + flags, "grep " + flags
            out("| %s (%s) | %s vs `%s` | %s | %s | %s | %s | %s |" % (
                label, size_label(path), name, flags, cell_ms(r[name]), cell_ms(r[rg]),
                cell_ms(r[grep]), cell_ratio(r[name], r[rg]), cell_ratio(r[name], r[grep])))


def memory_table(runner, zem, files, workdir, out):
    ten = files[-1][1]
    pipe_src = os.path.join(workdir, "pipe.zem")
    with open(ten, "rb") as f, open(pipe_src, "wb") as g:
        g.write(f.read(PIPE_BYTES))
    short = os.path.join(workdir, "two-byte.zem")
    with open(short, "wb") as f:
        f.write(b"ab\r\n" * TWO_BYTE_LINES)
    floor = runner.once(["/bin/true"], drain=True).rss_kb
    out("\n### Peak resident set of zem (limit %d MB)\n" % (MEMORY_LIMIT_KB // 1024))
    out("| input | command | zem | `rg -F -i` (for comparison) | within %d MB |"
        % (MEMORY_LIMIT_KB // 1024))
    out("|---|---|---|---|---|")
    cases = [
        ("%s, word `a` (most lines a hit)" % size_label(ten), ["-n", "1000000000000", "-d", ten, "a"],
         ["rg", "-F", "-i", "a", ten], None),
        ("%s, word `a`, no -n" % size_label(ten), ["-d", ten, "a"],
         ["rg", "-F", "-i", "a", ten], None),
        ("%.0f MB through a pipe" % (PIPE_BYTES / 1e6), ["-d", "-", "a"],
         ["rg", "-F", "-i", "a"], pipe_src),
        ("%s lines `ab`, one ranking group" % format(TWO_BYTE_LINES, ","), ["-d", short, "a"],
         ["rg", "-F", "-i", "a", short], None),
    ]
    worst = 0
    for what, args, peer, pipe in cases:
        # The limit only keeps a runaway from taking the machine down.
        z = runner.once([zem] + args, pipe_file=pipe, drain=True, limit_mb=16384)
        g = runner.once(peer, pipe_file=pipe, drain=True)
        ok = z.code in (0, 1) and z.rss_kb <= MEMORY_LIMIT_KB
        worst = max(worst, z.rss_kb)
        status = "" if z.code in (0, 1) else ", exit %d" % z.code
        out("| %s | `zem %s` | %.1f MB%s | %.1f MB | %s |" % (
            what, " ".join(a if a not in (ten, short) else os.path.basename(a) for a in args),
            z.rss_kb / 1024, status, g.rss_kb / 1024, "yes" if ok else "**no**"))
    out("\nPeak resident set from wait4() of each process (the runner's own %.1f MB "
        "carried over the exec included: `benchrun -- /bin/true`); output into a "
        "pipe that is read and thrown away. rg maps a named file into memory, so "
        "its figure there holds the file's pages." % (floor / 1024))
    return worst <= MEMORY_LIMIT_KB


def cpu_name():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip() + ", %d cores" % os.cpu_count()
    except OSError:
        pass
    return platform.machine()


def version(argv):
    try:
        return subprocess.run(argv, capture_output=True, text=True).stdout.splitlines()[0]
    except (OSError, IndexError):
        return "?"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build")
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--zem", help="the zem to time (default BUILD/host/zem)")
    ap.add_argument("--word", action="append", help="time this word instead (repeatable)")
    ap.add_argument("--single-only", action="store_true", help="only the single list")
    ap.add_argument("--no-oneshot", action="store_true", help="leave out the one-shot")
    ap.add_argument("--no-pass", action="store_true", help="leave out the windowed pass")
    ap.add_argument("--no-memory", action="store_true", help="leave out the peak memory")
    ap.add_argument("--markdown", help="also write the tables into this file")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    tools = os.path.join(build, "tests", "bench")
    benchrun, readblocks, driver = (os.path.join(tools, n)
                                    for n in ("benchrun", "readblocks", "zem_pass"))
    zem = os.path.abspath(args.zem) if args.zem else os.path.join(build, "host", "zem")
    for p in (benchrun, readblocks, driver, zem):
        if not os.path.exists(p):
            sys.exit("%s is missing: cmake --build %s --target bench" % (p, args.build))
    for tool in ("rg", "grep"):
        if subprocess.run(["sh", "-c", "command -v " + tool], capture_output=True).returncode:
            sys.exit("%s is missing: tools/setup-debian.sh bench" % tool)
    trans, files = prepare(build)
    if args.single_only:
        files = files[:1]
    words = [(w, "chosen") for w in args.word] if args.word else WORDS
    lines = []

    def out(text):
        print(text, flush=True)
        lines.append(text)

    workdir = tempfile.mkdtemp(prefix="zembench.")
    try:
        os.chdir(workdir)  # the pass's hit files go here
        runner = Runner(benchrun, workdir)
        if args.zem:
            commit = zem
        else:
            commit = subprocess.run(["git", "-C", os.path.dirname(os.path.abspath(__file__)),
                                     "describe", "--always", "--dirty"],
                                    capture_output=True, text=True).stdout.strip()
        out("zem %s (%s); %s; %s; %s; %s" % (
            commit or "?", version([zem, "--version"]), version(["rg", "--version"]),
            version(["grep", "--version"]), cpu_name(),
            "trans-de-en converted" if trans else "SYNTHETIC list (no trans-de-en)"))
        out("\nFiles: %s." % "; ".join(
            "%s %s bytes, %s lines" % (l, format(os.path.getsize(p), ","), format(line_count(p), ","))
            for l, p in files))
        if not args.no_oneshot:
            oneshot_tables(runner, zem, readblocks, files, words, args.runs, out)
        if not args.no_pass:
            pass_table(runner, driver, files, WORDS[0][0], args.runs, out)
        within = True
        if not args.no_memory:
            within = memory_table(runner, zem, prepare(build)[1], workdir, out)
    finally:
        subprocess.run(["rm", "-rf", workdir])
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write("\n".join(lines) + "\n")
    if not within:
        sys.exit("\nzem went over %d MB on a hostile input" % (MEMORY_LIMIT_KB // 1024))


if __name__ == "__main__":
    main()
