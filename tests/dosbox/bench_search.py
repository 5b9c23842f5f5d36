#!/usr/bin/python3
"""Speed of the search pass on DOS, in emulated instructions per dictionary
byte: SRCHBNCH.COM in DOSBox with a fixed number of cycles per emulated
millisecond, over the converted trans-de-en dictionary, with a word that
occurs nowhere.

    bench_search.py --build BUILDDIR [--cycles 20000] [--passes 1]
                    [--word xylophonic] [--modes ED,AM,AD,EL,AL]

Modes: E/A = the word begins the line / anywhere; D = hit file, M = screen,
L = ReadLine for every line (the reading the pass's skipping replaces).
instructions per byte = cycles per ms x emulated ms / bytes read, where the
emulated ms come from the BIOS timer ticks the program counted.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TICK_MS = 65536 * 1000 / 1193182.0  # 54.925 ms


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--cycles", type=int, default=20000)
    ap.add_argument("--passes", type=int, default=1)
    ap.add_argument("--word", default="xylophonic")
    ap.add_argument("--modes", default="ED,AM,AD,EL,AL")
    args = ap.parse_args()
    os.environ["ZEM_BUILD_DIR"] = os.path.abspath(args.build)
    sys.path.insert(0, HERE)
    import harness as H
    import test_search

    data = test_search.dictionary()
    if data is None:
        sys.exit("needs /usr/share/trans/de-en and build/tools/dictconv")
    if args.word.encode() in data:
        sys.exit("the word %s occurs in the dictionary" % args.word)
    modes = args.modes.split(",")
    box = H.DosBox(conf={"cpu": {"cycles": "fixed %d" % args.cycles}}, keyboard=False)
    try:
        box.copy_program("SRCHBNCH.COM")
        box.write_file("TRANS.DIC", data)
        batch = []
        for i, mode in enumerate(modes):
            batch += ["SRCHBNCH.COM TRANS.DIC %s %s %d" % (mode, args.word, args.passes),
                      box.sync("m%d" % i)]
        box.start(batch + ["exit"], timeout=120)
        print("dictionary: %d bytes, %d line ends; word %s; cycles fixed %d" % (
            len(data), data.count(b"\r"), args.word, args.cycles))
        for i, mode in enumerate(modes):
            box.wait_sync("m%d" % i, timeout=3600)
            out = box.read_file("SRCHBNCH.OUT").decode("ascii").split()
            ticks, passes = int(out[1]), int(out[3])
            ms = ticks * TICK_MS
            per_byte = args.cycles * ms / (passes * len(data))
            print("  %s  %5d ticks  %9.0f emulated ms per pass  %.2f instructions per byte" % (
                mode, ticks, ms / passes, per_byte))
        box.wait_exit(timeout=120)
    finally:
        box.cleanup()


if __name__ == "__main__":
    main()
