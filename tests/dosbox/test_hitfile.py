"""The hit file on DOS is always an ordinary file of its own in the current
directory: HITNAME.COM (tests/dosbox/progs/hitname.cpp) creates the hit file
for a table of words with the real DOS calls (IOCTL 4400h, true names) and
opens devices as dictionary and text file; nothing refused may be touched."""
import harness as H

DICT = b"Haus=house\r\n"
CFG = b"ZEM.DIC\r\n"
OLD = b"alte Treffer\r\n"

# Words whose hit file is refused: characters DOS does not allow, the files
# the program uses (in any case), devices (also with an extension).
REFUSED = [
    "Haus/", "a\\b", "C:X", "*", "a?", "to go", "ting=", "a+b", "[x]", "\x01x",
    ".", "..", ".abc", "a.b.c",
    "ZEM.DIC", "zem.dic", "ZEM.CFG", "HN.COM", "hn.com",
    "CON", "NUL", "AUX", "COM1", "PRN", "LPT1", "EMMXXXX0", "CON.TXT", "nul.dic",
]
# Still allowed: a new file, and an old hit file, which is emptied.
ALLOWED = {"NEU": None, "OLDHIT": b"", "a-b_c!": None, "ab.c": None}
# Opened as dictionary and as text file: (reader, text file).
READ = {"NUL": "5 5", "CON": "5 5", "PRN": "5 5", "AUX": "5 5",
        "ZEM.DIC": "0 0", "FEHLT.DIC": "2 2"}


class HitFileNames(H.DosBoxTestCase):

    def test_names(self):
        H.require_programs(self, "HITNAME.COM")
        box = self.box(keyboard=False)
        box.copy_program("HITNAME.COM", as_name="HN.COM")
        files = {"ZEM.DIC": DICT, "ZEM.CFG": CFG, "OLDHIT": OLD}
        for name, data in files.items():
            box.write_file(name, data)
        lines = ["W " + w for w in REFUSED + list(ALLOWED)] + ["R " + r for r in READ]
        box.write_file("HITNAME.IN", "".join(l + "\r\n" for l in lines))
        program = box.read_file("HN.COM")
        res = H.run_program(box, "HN.COM ZEM.DIC")
        self.assertEqual(res.exit_code, 0)
        got = box.read_file("HITNAME.OUT").decode("ascii").split("\r\n")
        for i, word in enumerate(REFUSED):
            self.assertNotEqual(got[i], "0", "refused: %r" % word)
        for i, word in enumerate(ALLOWED, len(REFUSED)):
            self.assertEqual(got[i], "0", "allowed: %r" % word)
        for i, name in enumerate(READ, len(REFUSED) + len(ALLOWED)):
            self.assertEqual(got[i], READ[name], "read: %r" % name)
        # Nothing refused was touched; the allowed files are there, empty.
        for name, data in files.items():
            if name != "OLDHIT":
                self.assertEqual(box.read_file(name), data, name)
        self.assertEqual(box.read_file("HN.COM"), program)
        made = {n.upper() for n in box.files()}
        for word in ALLOWED:
            self.assertIn(word.upper(), made)
            self.assertEqual(box.read_file(word.upper()), b"", word)
        expected = {"HN.COM", "HITNAME.IN", "HITNAME.OUT"} | set(files) | \
            {w.upper() for w in ALLOWED}
        self.assertEqual(made - {"SYNC.COM", "TEST.BAT"}, expected)
