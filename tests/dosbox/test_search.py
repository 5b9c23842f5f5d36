"""The search pass on DOS: the bulk skipping of lines (string instructions
on the far reader buffer) gives the same entries and hits as reading line
by line, and a pass over the whole dictionary counts every entry."""
import random
import re

import harness as H

WORD_BYTES = b"aaaabbbcc\r\r\n\n\x1a"


def generated_file(rnd):
    """Short lines of a, b, c with CR, LF, lone CRs, Ctrl-Z, some lines
    longer than 80 and 255 characters."""
    out = bytearray()
    for _ in range(1 + rnd.randrange(25)):
        n = 70 + rnd.randrange(200) if rnd.randrange(10) == 0 else rnd.randrange(12)
        out += bytes(rnd.choice(WORD_BYTES) for _ in range(n))
        out += b"\r" if rnd.randrange(5) == 0 else b"\n" if rnd.randrange(6) == 0 else b"\r\n"
    if rnd.randrange(3) == 0:
        out = out[:-1]
    if rnd.randrange(4) == 0:
        out += b"\x1a"
    return bytes(out)


def dictionary():
    """The converted trans-de-en list (build/tools/dictconv), or None."""
    return H.converted_dictionary()


class SearchPassOnDos(H.DosBoxTestCase):

    def test_skipping_gives_the_line_by_line_result(self):
        H.require_programs(self, "SRCHTEST.COM")
        box = self.box(keyboard=False)
        box.copy_program("SRCHTEST.COM")
        rnd = random.Random(4711)
        files = ["G%02d.TXT" % i for i in range(30)]
        for name in files:
            box.write_file(name, generated_file(rnd))
        # A block boundary inside a CR LF pair, and a hit right behind it.
        box.write_file("SPLIT.TXT", b"q" * 20479 + b"\r\nab\r\n" + b"ca\r\n" * 3000)
        files.append("SPLIT.TXT")
        batch = []
        for i, name in enumerate(files):
            batch += ["SRCHTEST.COM %s T%02d.OUT" % (name, i)]
        box.start(batch + [box.sync("end"), "exit"])
        box.wait_sync("end", timeout=600)
        for i, name in enumerate(files):
            lines = box.read_file("T%02d.OUT" % i).decode("ascii").split("\r\n")[:-1]
            self.assertEqual(len(lines), 5 * 9 * 2, name)
            for line in lines:
                plain, fast = line.split(" | ")
                head = plain.split()[:3]
                self.assertEqual(plain.split()[3:], fast.split(),
                                 "%s: buffer %s, word %s, mode %s" % (name, *head))
        box.wait_exit()

    def test_pass_over_the_dictionary_counts_every_entry(self):
        H.require_programs(self, "SRCHBNCH.COM")
        data = dictionary()
        if data is None:
            self.skipTest("needs trans-de-en and build/tools/dictconv")
        data += b"zzzq_final=Schlusszzq/\r\n"
        entries = data.count(b"\r")
        box = self.box(keyboard=False)
        box.copy_program("SRCHBNCH.COM")
        box.write_file("TRANS.DIC", data)
        cases = [("EM", "zzzq_final"), ("AM", "Schlusszzq/")]
        batch = []
        for i, (mode, word) in enumerate(cases):
            batch += ["SRCHBNCH.COM TRANS.DIC %s %s" % (mode, word), box.sync("p%d" % i)]
        box.start(batch + ["exit"])
        for i, (mode, word) in enumerate(cases):
            box.wait_sync("p%d" % i, timeout=600)
            screen = box.screen()
            self.assertEqual(screen.text(5, 2, 22), "zzzq_final=Schlusszzq/", mode)
            self.assertEqual(screen.text(23, 41, 39).rstrip(),
                             "%d Begriffe wurden durchsucht." % entries, mode)
        box.wait_exit()
