#!/usr/bin/python3
"""Whole-process time of the one-shot look-up against grep -F on the same
file: medians of 21 runs each, output into a pipe (grep stops at the first
hit when its output is /dev/null), grep with LC_ALL=C (in a UTF-8 locale it
takes the CP437 file for binary and prints no lines).

    tools/oneshot_bench.py ZEM DICTIONARY [WORD...]

Prints a Markdown table (README.md, Measurements).
"""
import os
import statistics
import subprocess
import sys
import time


def median_ms(cmd, runs=21):
    times = []
    env = dict(os.environ, LC_ALL="C")
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1000


def main():
    zem, dictionary = sys.argv[1], sys.argv[2]
    words = sys.argv[3:] or ["xylophonic", "Haus", "strasse", "to go", "house"]
    print("| word | `grep -F` | `zem` | `zem --exact` | `zem` ÷ `grep -F` |")
    print("|---|---|---|---|---|")
    for w in words:
        g = median_ms(["grep", "-F", w, dictionary])
        z = median_ms([zem, "-d", dictionary, w])
        e = median_ms([zem, "--exact", "-d", dictionary, w])
        print("| %s | %.1f ms | %.1f ms | %.1f ms | %.2f |" % (w, g, z, e, z / g))


if __name__ == "__main__":
    main()
