#!/usr/bin/python3
"""Latency of zemtsr on a terminal, measured from a pseudo-terminal that
plays the user's terminal:

  * key passed through: a key written to the terminal until the child's
    echo of it comes back, with zemtsr in between and without it (the same
    child, vtchild keys); the difference is what zemtsr adds;
  * hot key to drawn pop-up: Alt+Tab written until the pop-up's drawing
    (ending with the cursor shown in the search field) has arrived.

    zemtsr_bench.py --zemtsr build/host/zemtsr --child build/tests/terminal/vtchild
        [--keys 300] [--popups 30]

A benchmark, not a test: it prints medians and 95th percentiles.
"""
import argparse
import fcntl
import os
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

DATA = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "data")


class Terminal:
    """A child on a pty of 80x25 whose output we read as a terminal would."""

    def __init__(self, argv, cwd):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
        env.pop("ZEMTSR", None)

        def ctty():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave,
                                     stderr=slave, cwd=cwd, env=env,
                                     preexec_fn=ctty)
        os.close(slave)
        self.seen = b""

    def read_until(self, needle, timeout=10.0):
        deadline = time.monotonic() + timeout
        while needle not in self.seen:
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError("timed out waiting for %r" % needle)
            r, _, _ = select.select([self.master], [], [], left)
            if r:
                self.seen += os.read(self.master, 65536)
        i = self.seen.index(needle) + len(needle)
        self.seen = self.seen[i:]

    def drain(self, quiet=0.2):
        while select.select([self.master], [], [], quiet)[0]:
            os.read(self.master, 65536)
        self.seen = b""

    def write(self, data):
        os.write(self.master, data)

    def close(self):
        self.proc.kill()
        self.proc.wait()
        os.close(self.master)


def key_latency(argv, cwd, count):
    t = Terminal(argv, cwd)
    t.read_until(b"keys ready")
    t.drain()
    times = []
    for i in range(count):
        c = b"abcdefghijklmnopqrstuvwxyz"[i % 26:i % 26 + 1]
        start = time.perf_counter()
        t.write(c)
        t.read_until(b"got %02x\r\n" % c[0])
        times.append(time.perf_counter() - start)
    t.close()
    return times


def popup_latency(zemtsr, child, cwd, count):
    t = Terminal([zemtsr, child, "keys", os.devnull], cwd)
    t.read_until(b"keys ready")
    t.drain()
    times = []
    for i in range(count):
        start = time.perf_counter()
        t.write(b"\x1b\t")
        # The first drawing ends with the cursor shown in the field.
        t.read_until(b"Suchwort")
        t.read_until(b"\x1b[?25h")
        times.append(time.perf_counter() - start)
        t.drain(0.05)
        # The field keeps the word of the last pop-up.
        t.write(b"house\r" if i == 0 else b"\r")
        t.read_until(b"Nochmal suchen")
        t.drain(0.05)
        t.write(b"n")
        t.read_until(b"keys ready")  # the child's screen drawn again
        t.drain(0.05)
    t.close()
    return times


def show(name, times):
    ms = sorted(x * 1000 for x in times)
    p95 = ms[int(len(ms) * 0.95) - 1]
    print("%-34s median %7.3f ms   p95 %7.3f ms   (%d runs)"
          % (name, statistics.median(ms), p95, len(ms)))
    return statistics.median(ms)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zemtsr", required=True)
    ap.add_argument("--child", required=True)
    ap.add_argument("--keys", type=int, default=300)
    ap.add_argument("--popups", type=int, default=30)
    args = ap.parse_args()
    zemtsr, child = os.path.abspath(args.zemtsr), os.path.abspath(args.child)
    cwd = tempfile.mkdtemp(prefix="zemtsr-bench-")
    for f in ("ZEM.CFG", "ZEM.DIC", "syshelp.Hlp"):
        shutil.copy(os.path.join(DATA, f), cwd)
    try:
        plain = show("key echo, child alone",
                     key_latency([child, "keys", os.devnull], cwd, args.keys))
        through = show("key echo, through zemtsr",
                       key_latency([zemtsr, child, "keys", os.devnull], cwd,
                                   args.keys))
        print("%-34s median %7.3f ms" % ("added by zemtsr", through - plain))
        show("hot key to drawn pop-up",
             popup_latency(zemtsr, child, cwd, args.popups))
    finally:
        shutil.rmtree(cwd, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
