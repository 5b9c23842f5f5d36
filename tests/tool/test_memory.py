#!/usr/bin/python3
"""The one-shot look-up's memory stays bounded on hostile inputs: a hit on
every line with an unbounded -n, a list through a pipe, and millions of
2-byte lines in one ranking group, lines of a megabyte and more found in
ranges searched at the same time. The peak resident set comes from wait4()
through benchrun (tests/bench/benchrun.cpp); the limit is well above what
zem needs, so only memory that grows with the input fails it. No time is
checked.

    test_memory.py ZEM BENCHRUN
"""
import os
import resource
import subprocess
import sys
import tempfile
import unittest

ZEM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build/host/zem"
BENCHRUN = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else "build/tests/bench/benchrun"
LIMIT_KB = 64 * 1024
LINES = 8 * 1000 * 1000
# Long lines are held one range at a time: the whole process stays within
# this however many ranges run.
LONG_LIMIT_KB = 32 * 1024


def run(argv, pipe_file=None):
    """Returns (peak KB, exit code, output bytes) of one run."""
    cmd = [BENCHRUN, "-D", "-m", "4096"]
    if pipe_file:
        cmd += ["-p", pipe_file]
    p = subprocess.run(cmd + ["--"] + argv, capture_output=True, text=True, check=True)
    _, peak, code, out, _ = p.stdout.split()
    return int(peak), int(code), int(out)


class MemoryBound(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory(prefix="zemmem.")
        cls.words = os.path.join(cls.dir.name, "words.zem")
        with open(cls.words, "wb") as f:
            f.write(b"house=Haus/\r\n" * LINES)
        cls.short = os.path.join(cls.dir.name, "short.zem")
        with open(cls.short, "wb") as f:
            f.write(b"ab\r\n" * LINES)
        # 30 hits of 1 MB and more (CP437 bytes that take two in UTF-8),
        # each among 2000 short entries: 33 MB, several ranges.
        cls.long = os.path.join(cls.dir.name, "long.zem")
        with open(cls.long, "wb") as f:
            for k in range(30):
                f.write(b"house " + b"\xc4" * (1048000 if k % 2 else 1500000) + b"\r\n")
                f.write(b"Haus=house/ {n}\r\n" * 2000)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_hostile_inputs(self):
        # (what, arguments, input through a pipe, bytes of output expected)
        cases = [
            ("every line a hit, unbounded -n", ["-n", "1000000000000", "-d", self.words, "a"],
             None, LINES * len(b"house=Haus/\n")),
            ("a list through a pipe", ["-d", "-", "a"], self.words,
             LINES * len(b"house=Haus/\n")),
            ("2-byte lines in one ranking group", ["-d", self.short, "a"], None,
             LINES * len(b"ab\n")),
        ]
        for what, args, pipe, out_bytes in cases:
            with self.subTest(what):
                peak, code, out = run([ZEM] + args, pipe)
                self.assertEqual(code, 0)
                self.assertEqual(out, out_bytes)
                self.assertLessEqual(peak, LIMIT_KB, "peak %d KB" % peak)

    def test_long_lines(self):
        # (-n, least bytes of output: with all hits, every long line's)
        for limit, least in [("1", 1), ("1000000000000", 30 * 2 * 1048000)]:
            with self.subTest(limit=limit):
                peak, code, out = run([ZEM, "-n", limit, "-d", self.long, "house"])
                self.assertEqual(code, 0)
                self.assertGreaterEqual(out, least)
                self.assertLessEqual(peak, LONG_LIMIT_KB, "peak %d KB" % peak)

    def test_address_space_limit(self):
        # Under a limit the ranges' threads and blocks may not fit: zem
        # gives the same output with less (one pass), or, where even that
        # fails, says so and exits 2; never an abort.
        argv = [ZEM, "-n", "5", "-d", self.long, "house"]
        free = subprocess.run(argv, capture_output=True, check=True)
        for mb in [200, 100, 60, 30, 10]:
            with self.subTest(limit_mb=mb):
                def limit():
                    resource.setrlimit(resource.RLIMIT_AS, (mb << 20, mb << 20))
                p = subprocess.run(argv, capture_output=True, preexec_fn=limit, timeout=120)
                if p.returncode == 0:
                    self.assertEqual((p.stdout, p.stderr), (free.stdout, free.stderr))
                else:
                    self.assertEqual(p.returncode, 2, p.stderr)
                    self.assertEqual(p.stderr, "zem: Nicht genug Arbeitsspeicher.\n".encode())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
