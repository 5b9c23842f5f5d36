#!/usr/bin/python3
"""How many common words show their basic entry among the first 5 lines of
the one-shot look-up (zem -n 5 WORD), and, for comparison, among the 43 hits
of the screen's pass (the first 43 lines that hold the word byte for byte, in
file order).

    tools/ranking_table.py ZEM DICTIONARY

Prints a Markdown table for tools/README.md.
"""
import subprocess
import sys

# word typed: entries that count as its basic entry
GERMAN = [
    ("Haus", ["house=Haus/"]), ("Kind", ["child=Kind/"]), ("Frau", ["woman=Frau/"]),
    ("Mann", ["man=Mann/"]), ("Tag", ["day=Tag/"]), ("Jahr", ["year=Jahr/"]),
    ("Zeit", ["time=Zeit/"]), ("Hand", ["hand=Hand/"]), ("Auge", ["eye=Auge/"]),
    ("Stadt", ["town=Stadt/", "city=Stadt/"]), ("Wasser", ["water=Wasser/"]),
    ("Arbeit", ["work=Arbeit/"]), ("Straße", ["street=Straße/", "road=Straße/"]),
    ("Buch", ["book=Buch/"]), ("Hund", ["dog=Hund/"]), ("gehen", ["to_go=gehen/"]),
    ("sprechen", ["to_speak=sprechen/"]), ("groß", ["big=groß/", "large=groß/", "tall=groß/"]),
    ("gut", ["good=gut/", "well=gut/"]), ("schnell", ["fast=schnell/", "quick=schnell/"]),
]
ENGLISH = [
    ("house", ["house=Haus/"]), ("child", ["child=Kind/"]), ("woman", ["woman=Frau/"]),
    ("man", ["man=Mann/"]), ("day", ["day=Tag/"]), ("year", ["year=Jahr/"]),
    ("time", ["time=Zeit/"]), ("hand", ["hand=Hand/"]), ("eye", ["eye=Auge/"]),
    ("city", ["city=Stadt/"]), ("water", ["water=Wasser/"]), ("work", ["work=Arbeit/"]),
    ("street", ["street=Straße/"]), ("book", ["book=Buch/"]), ("dog", ["dog=Hund/"]),
    ("go", ["to_go=gehen/"]), ("speak", ["to_speak=sprechen/"]),
    ("big", ["big=groß/"]), ("good", ["good=gut/"]), ("fast", ["fast=schnell/"]),
]


def first_lines(zem, dictionary, args):
    r = subprocess.run([zem, "-d", dictionary] + args, capture_output=True)
    return r.stdout.decode("utf-8").split("\n")[:-1]


def main():
    zem, dictionary = sys.argv[1], sys.argv[2]
    print("| German word | first 5 lines | screen's 43 hits | English word | first 5 lines | screen's 43 hits |")
    print("|---|---|---|---|---|---|")
    totals = [0, 0, 0, 0]
    for (gw, gb), (ew, eb) in zip(GERMAN, ENGLISH):
        row = []
        for k, (word, basic) in enumerate(((gw, gb), (ew, eb))):
            ranked = first_lines(zem, dictionary, ["-n", "5", word])
            with open(dictionary, "rb") as f:
                key = word.encode("cp437")
                screen = [l.decode("cp437") for l in f.read().split(b"\r\n") if key in l][:43]
            a = any(b in ranked for b in basic)
            s = any(b in screen for b in basic)
            totals[2 * k] += a
            totals[2 * k + 1] += s
            pos = next((i + 1 for i, l in enumerate(ranked) if l in basic), None)
            row += [word, "yes (%d.)" % pos if a else "no", "yes" if s else "no"]
        print("| " + " | ".join(row) + " |")
    print("| **total** | **%d of 20** | %d of 20 | | **%d of 20** | %d of 20 |" % tuple(totals))


if __name__ == "__main__":
    main()
