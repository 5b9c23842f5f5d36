"""The LineReader on DOS gives the same lines and status codes as on the
host: READDICT.COM in DOSBox against build/host/readdict on the same files."""
import os
import random
import subprocess

import harness as H

BLOCK = 20480   # the reader buffer of READDICT

FIXTURES = {
    "CRLF.TXT": b"a\r\nb\r\n",
    "NOEND.TXT": b"a\r\nb",
    "LFONLY.TXT": b"eins\nzwei\ndrei\n",
    "LONECR.TXT": b"a\rb\r\r",
    "CTRLZ.TXT": b"a\r\nb\r\n\x1a",
    "CTRLZMID.TXT": b"a\x1ab\r\n\x1a\r\nc\x1a",
    "LONG.TXT": b"x" * 300 + b"\r\nnext\r\n" + bytes(range(32, 256)) * 2 + b"\r\n",
    "LONG10K.TXT": b"L" * 10000 + b"\r\nnext\r\n",
    "EMPTY.TXT": b"",
    "ONLYZ.TXT": b"\x1a",
    # CR as the last byte of a block, its LF first in the next one
    "SPLIT.TXT": b"y" * (BLOCK - 1) + b"\r\n" + b"z\r\n",
    # a line through three blocks, then a Ctrl-Z as the last byte of a full
    # block (a read that fills the buffer does not drop it)
    "SPAN.TXT": b"s" * (2 * BLOCK + 100) + b"\r\n" + b"t" * (2 * BLOCK - 103) + b"\x1a",
}
DIRECTORY = "SUBDIR"
MISSING = "NOSUCH.TXT"


def generated_dictionary(size, start=7):
    """Dictionary-like lines up to size bytes: German=English entries,
    CR LF ends, umlauts, some overlong and some empty lines."""
    rnd = random.Random(start)
    words = [b"Haus", b"Baum", b"M\x81ller", b"\x84rger", b"Stra\xe1e", b"gro\xe1",
             b"house", b"tree", b"anger", b"street", b"big", b"to be", b"{n}", b"[ugs.]"]
    out = bytearray()
    while len(out) < size:
        k = rnd.random()
        if k < 0.002:
            line = b"w" * rnd.randint(256, 700)
        elif k < 0.004:
            line = b""
        else:
            de = b" ".join(rnd.choice(words) for _ in range(rnd.randint(1, 4)))
            en = b", ".join(rnd.choice(words) for _ in range(rnd.randint(1, 3)))
            line = de + b" :: " + en
        out += line + b"\r\n"
    return bytes(out[:size])


class ReadDict(H.DosBoxTestCase):

    def setUp(self):
        H.require_programs(self, "READDICT.COM")
        self.host_tool = H.host_path("readdict")
        if not os.path.isfile(self.host_tool):
            self.skipTest("not built: " + self.host_tool)

    def host_output(self, box, name):
        out = os.path.join(box.tmp, "host-" + name + ".out")
        subprocess.run([self.host_tool, name, out], cwd=box.dir, check=True,
                       stdin=subprocess.DEVNULL, timeout=120)
        with open(out, "rb") as f:
            return f.read()

    def assertSameAsHost(self, box, name, code, dos_out):
        self.assertEqual(code, 0, name)
        host = self.host_output(box, name)
        if dos_out != host:
            d, h = dos_out.split(b"\r\n"), host.split(b"\r\n")
            for i, (a, b) in enumerate(zip(d, h)):
                if a != b:
                    self.fail("%s: output line %d differs\n DOS:  %r\n host: %r"
                              % (name, i + 1, a[:300], b[:300]))
            self.fail("%s: DOS output has %d lines, host %d" % (name, len(d), len(h)))

    def test_fixtures_match_host(self):
        box = self.box(keyboard=False)
        for name, data in FIXTURES.items():
            box.write_file(name, data)
        os.mkdir(box.path(DIRECTORY))
        box.copy_program("READDICT.COM")
        names = list(FIXTURES) + [DIRECTORY, MISSING]
        batch = []
        for i, name in enumerate(names):
            batch += ["READDICT.COM %s OUT%d.TXT" % (name, i), box.sync("r%d" % i)]
        box.start(batch + ["exit"])
        for i, name in enumerate(names):
            code = box.wait_sync("r%d" % i)
            with self.subTest(file=name):
                self.assertSameAsHost(box, name, code, box.read_file("OUT%d.TXT" % i))
        box.wait_exit()
        # The edge cases the reader exists for, spelled out once.
        self.assertEqual(self.host_output(box, "CRLF.TXT"),
                         b"open 0\r\n0|a\r\n0|b\r\n-1|\r\nlines 2 pos 6\r\n")
        self.assertTrue(self.host_output(box, MISSING).startswith(b"open 2\r\n"))

    def check_large(self, data, name="BIG.DIC", timeout=300):
        box = self.box(keyboard=False)
        box.write_file(name, data)
        box.copy_program("READDICT.COM")
        box.start(["READDICT.COM %s BIG.OUT" % name, box.sync("end"), "exit"])
        code = box.wait_sync("end", timeout)
        self.assertSameAsHost(box, name, code, box.read_file("BIG.OUT"))
        box.wait_exit()

    def test_generated_dictionary_matches_host(self):
        self.check_large(generated_dictionary(3 * 1024 * 1024 + 777))

    def test_trans_de_en_matches_host(self):
        data = H.converted_dictionary()
        if data is None:
            self.skipTest("needs trans-de-en and build/tools/dictconv")
        self.check_large(data, "TRANS.DIC")
