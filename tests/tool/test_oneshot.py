#!/usr/bin/python3
"""zem WORD...: the one-shot look-up, run as a program on a small fixture
dictionary.  One table: the command-line arguments, the first lines expected
on standard output (all of them when the row says so) and the exit code.

    test_oneshot.py ZEM VERSION
"""
import fcntl
import json
import os
import pty
import select
import struct
import subprocess
import termios
import sys
import tempfile
import unittest

ZEM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build/host/zem"
VERSION = sys.argv[2] if len(sys.argv) > 2 else None

# The fixture: CP437, CR LF, as dictconv writes it (labels behind the German
# term, " | " and the English labels, the forms of a head entry in <...>).
FIXTURE = [
    "house=Haus/ {n} <houses, Häuser>",
    "home=Haus/ {n}",
    "household=Haushalt/ {m}",
    "at_home=zu Hause",
    "houses=Häuser/ {pl}",
    "town_hall=Rathaus/ {n}",
    "street=Straße/ {f} (in der Stadt) <streets, Straßen>",
    "St=Str./ {f} (in der Stadt)",
    "main_street=Hauptstraße/ {f}",
    "going=Gehen/ {n}",
    "to_go=gehen/ {vi} <went, gone, going, ging, gegangen>",
    "to_go_home=nach Hause gehen",
    "go-ahead=Startzeichen/ {n}",
    "the_house_is_on_fire=das Haus brennt",
    "size=Größe/ {f}",
    "gross=brutto/ {adj}",
    "big=groß/ {adj} <bigger, größer>",
    "I/he/she_went=ich/er/sie ging",
    "wentletrap=Wendeltreppe/ {f} [zool.]",
    "terraced_house=Reihenhaus/ {n} | [Br.]",
    "penalty=Strafe/ {f}",
    "house=House/ {f} [mus.]",
    "child=Kind/ {n} <children, Kinder>",
    "children=Kinder/ {pl}",
]
ESC_ON, ESC_OFF = "\033[01;31m\033[K", "\033[m\033[K"
HOUSE = "house=Haus/ {n} <houses, Häuser>"
STREET = "street=Straße/ {f} (in der Stadt) <streets, Straßen>"
GO = "to_go=gehen/ {vi} <went, gone, going, ging, gegangen>"
CHILD = "child=Kind/ {n} <children, Kinder>"

# (arguments, expected first lines, True = exactly these lines, exit code)
CASES = [
    # ranking: a term that is the word (the head of its source line first,
    # a special sense last), then the word as a whole word of a term, then a
    # term that begins with it, then the rest, shorter before longer
    (["Haus"], [HOUSE, "home=Haus/ {n}", "the_house_is_on_fire=das Haus brennt",
                "household=Haushalt/ {m}", "at_home=zu Hause", "town_hall=Rathaus/ {n}",
                "to_go_home=nach Hause gehen", "terraced_house=Reihenhaus/ {n} | [Br.]"], True, 0),
    (["house"], [HOUSE, "house=House/ {f} [mus.]", "the_house_is_on_fire=das Haus brennt",
                 "terraced_house=Reihenhaus/ {n} | [Br.]", "houses=Häuser/ {pl}"], False, 0),
    (["went"], [GO, "I/he/she_went=ich/er/sie ging", "wentletrap=Wendeltreppe/ {f} [zool.]"],
     True, 0),
    # a form finds its head entry first, in either language
    (["ging"], [GO, "I/he/she_went=ich/er/sie ging"], True, 0),
    (["Häuser"], [HOUSE, "houses=Häuser/ {pl}"], True, 0),
    (["bigger"], ["big=groß/ {adj} <bigger, größer>"], True, 0),
    # case: small letters find every case; a capital first letter or a word
    # in capitals finds the small letters too, after the case as typed
    (["haus"], [HOUSE, "home=Haus/ {n}"], False, 0),
    (["Rathaus"], ["town_hall=Rathaus/ {n}"], True, 0),
    (["RATHAUS"], ["town_hall=Rathaus/ {n}"], True, 0),
    (["HAUS"], [HOUSE, "home=Haus/ {n}"], False, 0),
    (["Children"], [CHILD, "children=Kinder/ {pl}"], True, 0),
    (["Gehen"], ["going=Gehen/ {n}", GO], False, 0),
    # umlauts and sharp s: spelt out or typed, both ways
    (["strasse"], [STREET, "main_street=Hauptstraße/ {f}"], True, 0),
    (["STRASSE"], [STREET, "main_street=Hauptstraße/ {f}"], True, 0),
    (["Straße"], [STREET, "main_street=Hauptstraße/ {f}"], True, 0),
    (["Haeuser"], [HOUSE, "houses=Häuser/ {pl}"], True, 0),
    (["häuser"], [HOUSE, "houses=Häuser/ {pl}"], True, 0),
    (["groesse"], ["size=Größe/ {f}", "big=groß/ {adj} <bigger, größer>"], True, 0),
    # a blank finds "_"; words are joined with blanks; "to_" verbs rank as the verb
    (["to", "go"], [GO, "to_go_home=nach Hause gehen"], True, 0),
    (["to go"], [GO, "to_go_home=nach Hause gehen"], True, 0),
    (["go"], [GO, "go-ahead=Startzeichen/ {n}", "to_go_home=nach Hause gehen",
              "going=Gehen/ {n}"], True, 0),
    (["gehen"], [GO, "going=Gehen/ {n}", "to_go_home=nach Hause gehen"], True, 0),
    (["groß"], ["big=groß/ {adj} <bigger, größer>", "gross=brutto/ {adj}"], True, 0),
    (["gross"], ["gross=brutto/ {adj}", "big=groß/ {adj} <bigger, größer>"], True, 0),
    # -e / --eng: from the line start only
    (["-e", "go"], ["go-ahead=Startzeichen/ {n}", "going=Gehen/ {n}"], True, 0),
    (["--eng", "hou"], [HOUSE, "houses=Häuser/ {pl}", "house=House/ {f} [mus.]",
                        "household=Haushalt/ {m}"], True, 0),
    # --exact: byte for byte (CP437), as the screen compares
    (["--exact", "haus"], ["town_hall=Rathaus/ {n}", "terraced_house=Reihenhaus/ {n} | [Br.]"],
     True, 0),
    (["--exact", "Größe/"], ["size=Größe/ {f}"], True, 0),
    # the search idioms: the labels stand behind the closing slash
    (["Haus/"], [HOUSE, "home=Haus/ {n}", "town_hall=Rathaus/ {n}",
                 "terraced_house=Reihenhaus/ {n} | [Br.]"], True, 0),
    (["=Haus/"], [HOUSE, "home=Haus/ {n}"], True, 0),
    (["house="], [HOUSE, "house=House/ {f} [mus.]", "terraced_house=Reihenhaus/ {n} | [Br.]"],
     True, 0),
    (["St="], ["St=Str./ {f} (in der Stadt)"], True, 0),
    (["_is_"], ["the_house_is_on_fire=das Haus brennt"], True, 0),
    # -n limits after ranking
    (["-n", "2", "haus"], [HOUSE, "home=Haus/ {n}"], True, 0),
    (["-n1", "zu Hause"], ["at_home=zu Hause"], True, 0),
    (["-n", "3", "go"], [GO, "go-ahead=Startzeichen/ {n}", "to_go_home=nach Hause gehen"], True, 0),
    # --file-order: as found, without ranking
    (["--file-order", "go"], ["going=Gehen/ {n}", GO, "to_go_home=nach Hause gehen",
                              "go-ahead=Startzeichen/ {n}"], True, 0),
    (["--file-order", "-n", "1", "go"], ["going=Gehen/ {n}"], True, 0),
    # colour: never into a pipe unless asked
    (["--color=always", "Straße/"], ["street=" + ESC_ON + "Straße/" + ESC_OFF +
                                     " {f} (in der Stadt) <streets, Straßen>",
                                     "main_street=Haupt" + ESC_ON + "straße/" + ESC_OFF + " {f}"],
     True, 0),
    (["--color=always", "-n", "1", "haeuser"],
     ["house=Haus/ {n} <houses, " + ESC_ON + "Häuser" + ESC_OFF + ">"], True, 0),
    (["--color", "-n", "1", "Haus"], [HOUSE], True, 0),
    (["--color=never", "-n", "1", "Haus"], [HOUSE], True, 0),
    # nothing found, and errors: exit 1 and 2
    (["xylophon"], [], True, 1),
    (["--", "-los"], [], True, 1),
    (["--bogus", "Haus"], [], True, 2),
    (["-n", "0", "Haus"], [], True, 2),
    (["-n", "x", "Haus"], [], True, 2),
    (["-n"], [], True, 2),
    (["--color=rot", "Haus"], [], True, 2),
    (["-e"], [], True, 2),
    ([""], [], True, 2),
    (["Haus/\nhome"], [], True, 2),
    (["-d", "missing.dic", "Haus"], [], True, 2),
    (["-d", ".", "Haus"], [], True, 2),
]

# Suggestions on standard error: (arguments, lines on standard output,
# standard error, exit code)
SUGGESTIONS = [
    # nothing found: the nearest terms of either side
    (["Strase"], [], "Meinten Sie: Straße, Strafe?\n", 1),
    (["chidlren"], [], "Meinten Sie: children?\n", 1),
    (["Huas"], [], "Meinten Sie: Haus?\n", 1),
    (["--exact", "strasse"], [], "Meinten Sie: Straße?\n", 1),
    (["Huose"], [], "Meinten Sie: house?\n", 1),
    # no term or form, but its stem is one: the stem's entries first
    (["Hause"], [HOUSE, "home=Haus/ {n}", "at_home=zu Hause", "to_go_home=nach Hause gehen"],
     "", 0),
    (["Hauss"], [HOUSE, "home=Haus/ {n}"], "", 0),
    (["Kindern"], [CHILD, "children=Kinder/ {pl}"], "", 0),
    # nothing near enough, and no guesses for short words or idioms
    (["xylophon"], [], "", 1),
    (["qz"], [], "", 1),
    (["Hause/"], [], "Meinten Sie: house, Haus?\n", 1),
    (["-e", "ouse"], [], "Meinten Sie: house?\n", 1),
]


def run(args, cwd, env=None):
    return subprocess.run([ZEM] + args, cwd=cwd, capture_output=True, timeout=60,
                          env=env, stdin=subprocess.DEVNULL)


def write_dic(path, lines, end="\r\n"):
    with open(path, "wb") as f:
        f.write("".join(l + end for l in lines).encode("cp437"))


class OneShot(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="zem-oneshot-")
        self.addCleanup(self.dir.cleanup)
        self.cwd = self.dir.name
        write_dic(os.path.join(self.cwd, "ZEM.DIC"), FIXTURE)
        with open(os.path.join(self.cwd, "ZEM.CFG"), "wb") as f:
            f.write(b"ZEM.DIC\r\n")
        # nothing from the user's own configuration
        self.env = dict(os.environ, HOME=self.cwd, XDG_CONFIG_HOME=os.path.join(self.cwd, "xdg"))

    def check(self, args, lines, whole, code, cwd=None, err_expected=""):
        r = run(args, cwd or self.cwd, self.env)
        out = r.stdout.decode("utf-8").split("\n")
        self.assertEqual(out[-1], "", "output ends with a line end")
        out = out[:-1]
        self.assertEqual(r.returncode, code, (args, r.stderr))
        self.assertEqual(out if whole else out[:len(lines)], lines, args)
        err = r.stderr.decode("utf-8")
        if code == 2:
            self.assertEqual(len(err.splitlines()), 1, (args, err))
            self.assertTrue(err.startswith("zem: "), err)
        else:
            self.assertEqual(err, err_expected, args)
        return r

    def test_table(self):
        for args, lines, whole, code in CASES:
            with self.subTest(args=args):
                self.check(args, lines, whole, code)

    def test_suggestions(self):
        for args, lines, err, code in SUGGESTIONS:
            with self.subTest(args=args):
                self.check(args, lines, True, code, err_expected=err)

    def test_raw_and_json(self):
        # piped output is the dictionary's lines; --raw says so on a terminal
        r = self.check(["--raw", "-n", "1", "Haus"], [HOUSE], True, 0)
        r = run(["--json", "-n", "2", "Haus"], self.cwd, self.env)
        self.assertEqual(r.returncode, 0)
        hits = [json.loads(l) for l in r.stdout.decode().splitlines()]
        self.assertEqual(hits[0], {
            "line": 1, "group": "term as typed", "english": "house", "german": "Haus",
            "english_labels": [], "german_labels": ["{n}"], "forms": ["houses", "Häuser"],
            "raw": HOUSE})
        self.assertEqual((hits[1]["line"], hits[1]["english"]), (2, "home"))
        r = run(["--json", "terraced"], self.cwd, self.env)
        hit = json.loads(r.stdout)
        self.assertEqual((hit["line"], hit["english"], hit["german_labels"], hit["english_labels"]),
                         (20, "terraced house", ["{n}"], ["[Br.]"]))
        self.assertEqual(json.loads(run(["--json", "St="], self.cwd, self.env).stdout)["german_labels"],
                         ["{f}", "(in der Stadt)"])

    def on_terminal(self, args, rows, pager):
        """zem on a pseudo-terminal of the given rows: what the terminal shows."""
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80, 0, 0))
        env = dict(self.env, TERM="xterm", NO_COLOR="1", PAGER=pager)
        p = subprocess.Popen([ZEM] + args, cwd=self.cwd, env=env, stdin=slave, stdout=slave,
                             stderr=slave, close_fds=True)
        os.close(slave)
        out = b""
        while True:
            ready, _, _ = select.select([master], [], [], 30)
            if not ready:
                p.kill()
                self.fail("no end of output")
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the last holder of the terminal is gone
                break
            if not chunk:
                break
            out += chunk
        os.close(master)
        self.assertEqual(p.wait(timeout=30), 0)
        return out.decode().replace("\r\n", "\n")

    def test_readable_on_a_terminal_and_the_pager(self):
        # one entry a line, blanks for "_", the labels of each side beside it
        shown = self.on_terminal(["Haus"], 25, "sed s/^/paged:/")
        self.assertEqual(shown.splitlines()[:3], [
            "house \u2014 Haus {n}", "home \u2014 Haus {n}",
            "the house is on fire \u2014 das Haus brennt"])
        self.assertIn("terraced house [Br.] \u2014 Reihenhaus {n}\n", shown)
        # more lines than rows: through the pager
        shown = self.on_terminal(["Haus"], 5, "sed s/^/paged:/")
        self.assertEqual(shown.splitlines()[:2], ["paged:house \u2014 Haus {n}",
                                                  "paged:home \u2014 Haus {n}"])
        self.assertEqual(len(shown.splitlines()), 8)
        # a pager that quits at once is no failure
        self.assertEqual(self.on_terminal(["Haus"], 5, "true"), "")

    def test_utf8_lists(self):
        # trans-de-en itself and English=German in UTF-8 are read as such
        with open(os.path.join(self.cwd, "de-en"), "wb") as f:
            f.write("# Version :: test\n"
                    "Straße {f} (in der Stadt) | Straßen {pl} :: street | streets\n"
                    "Größe {f} :: size\n".encode())
        self.check(["-d", "de-en", "Straße"], [STREET, "streets=Straßen/ {pl}"], True, 0)
        self.check(["-d", "de-en", "strassen"], [STREET, "streets=Straßen/ {pl}"], True, 0)
        with open(os.path.join(self.cwd, "utf8.dic"), "wb") as f:
            f.write("size=Größe/\r\nstreet=Straße/\r\n".encode())
        self.check(["-d", "utf8.dic", "groesse"], ["size=Größe/"], True, 0)
        self.check(["-d", "utf8.dic", "Strase"], [], True, 1, err_expected="Meinten Sie: Straße?\n")

    def test_suggestions_from_a_large_list(self):
        # A list read in parts at the same time: every term counted once,
        # wherever the parts meet.
        filler = ["%d=%d/" % (i, i * 7) for i in range(100000)]
        size = sum(len(l) + 2 for l in filler)
        lines, at = [], 0
        cuts = {size // 4, size // 2, 3 * size // 4}
        for line in filler:
            if any(at <= c < at + len(line) + 2 for c in cuts):
                lines.append("stasis=Stase/ {f}")
            lines.append(line)
            at += len(line) + 2
        for k in (10, 40000, 70000, 99990):
            lines.insert(k, "penalty=Strafe/ {f}")
        lines.append("street=Straße/ {f}")
        write_dic(os.path.join(self.cwd, "large.dic"), lines)
        self.check(["-d", "large.dic", "Strase"], [], True, 1,
                   err_expected="Meinten Sie: Straße, Strafe, Stase?\n")

    def test_rare_and_common_words_alike(self):
        # Among many lines without letters (the word is then rare: only the
        # lines holding its rarest byte are tested), every case finds the
        # same lines as on the bare fixture (where every block is folded).
        filler = ["%d=%d/" % (i, i * 7) for i in range(20000)]
        write_dic(os.path.join(self.cwd, "padded.dic"),
                  filler[:10000] + FIXTURE + filler[10000:])
        for args, lines, whole, code in CASES:
            if code == 2:
                continue
            with self.subTest(args=args):
                self.check(["-d", "padded.dic"] + args, lines, whole, code)

    def test_anchor_rare_at_first_dense_later(self):
        # The first block has no H, so the look-up for Haus tests only lines
        # holding H; the next block is full of H: its rest is folded at once.
        # Every hit is found either way, in order.
        lines = ["%d=%d/" % (i, i) for i in range(150000)]
        hits = []
        for i in range(60000):
            if i % 1000 == 999:
                hits.append("house%d=Haus %d" % (i, i))
                lines.append(hits[-1])
            else:
                lines.append("Hx%d=Hy%d/" % (i, i))
        write_dic(os.path.join(self.cwd, "dense.dic"), lines)
        for args in (["Haus"], ["haus"], ["--exact", "Haus"]):
            with self.subTest(args=args):
                self.check(["-d", "dense.dic"] + args, hits, True, 0)

    def test_messages(self):
        r = self.check(["-d", "missing.dic", "Haus"], [], True, 2)
        self.assertIn("Datei nicht gefunden.", r.stderr.decode())
        r = self.check(["--bogus", "Haus"], [], True, 2)
        self.assertIn("--bogus", r.stderr.decode())
        r = self.check(["--help"], ["Aufruf: zem [OPTIONEN] WORT..."], False, 0)
        help_text = r.stdout.decode()
        for option in ("--eng", "--exact", "--dictionary", "-n N", "--color", "--version"):
            self.assertIn(option, help_text)
        if VERSION:
            self.check(["--version"], ["zem " + VERSION], True, 0)
            self.check(["-V"], ["zem " + VERSION], True, 0)

    def test_dictionary_option_and_line_ends(self):
        # -d takes a path as the shell gives it: relative to the current folder
        os.makedirs(os.path.join(self.cwd, "sub"))
        write_dic(os.path.join(self.cwd, "sub", "lf.dic"), ["dog=Hund/", "cat=Katze/"], end="\n")
        self.check(["-d", "sub/lf.dic", "Katze"], ["cat=Katze/"], True, 0)
        self.check(["--dictionary=sub/lf.dic", "hund"], ["dog=Hund/"], True, 0)
        write_dic(os.path.join(self.cwd, "sub", "cr.dic"), ["dog=Hund/", "cat=Katze/"], end="\r")
        self.check(["-d", "sub/cr.dic", "dog"], ["dog=Hund/"], True, 0)
        # a last line without line end, and the DOS end-of-text mark after it
        with open(os.path.join(self.cwd, "sub", "z.dic"), "wb") as f:
            f.write(b"dog=Hund/\r\ncat=Katze/\x1a")
        self.check(["-d", "sub/z.dic", "Katze/"], ["cat=Katze/"], True, 0)
        # control bytes come out as their CP437 glyphs, never as escapes
        write_dic(os.path.join(self.cwd, "sub", "ctl.dic"), ["esc\x1b[2J=Bildschirm\x07/"])
        self.check(["-d", "sub/ctl.dic", "esc"], ["esc\u2190[2J=Bildschirm\u2022/"], True, 0)
        # a line longer than any entry: its rest is skipped, the next line found
        with open(os.path.join(self.cwd, "sub", "long.dic"), "wb") as f:
            f.write(b"x" * (17 << 20) + b"\r\nhouse=Haus/\r\n")
        self.check(["-d", "sub/long.dic", "Haus"], ["house=Haus/"], True, 0)
        # the dictionary is an ordinary file however it is named (a FIFO is
        # refused at once, without waiting for a writer); only "-d -" reads
        # standard input, which may be a pipe
        fifo = os.path.join(self.cwd, "sub", "fifo")
        os.mkfifo(fifo)
        with open(os.path.join(self.cwd, "ZEM.CFG"), "wb") as f:
            f.write(b"sub/fifo\r\n")
        for args in (["Haus"], ["-d", fifo, "Katze"]):
            r = self.check(args, [], True, 2)
            self.assertIn("Dateizugriff verweigert.", r.stderr.decode())
        # standard input
        r = subprocess.run([ZEM, "-d", "-", "Katze"], input=b"cat=Katze/\r\n",
                           capture_output=True, env=self.env, cwd=self.cwd)
        self.assertEqual((r.returncode, r.stdout), (0, b"cat=Katze/\n"))
        # a list from a pipe is read once: its suggestions come from that
        # read; the stem's entries would need a second one, so the stem is
        # named instead
        piped = b"house=Haus/ {n}\r\nchildren=Kinder/ {pl}\r\n"
        for word, err in (("Huas", "Meinten Sie: Haus?\n"), ("Kindern", "Meinten Sie: Kinder?\n")):
            with self.subTest(piped=word):
                r = subprocess.run([ZEM, "-d", "-", word], input=piped, capture_output=True,
                                   env=self.env, cwd=self.cwd, timeout=60)
                self.assertEqual((r.returncode, r.stdout, r.stderr.decode()), (1, b"", err))

    def test_input_rules(self):
        # (what, arguments, ZEM.CFG or None for the fixture's, standard input:
        # None closed, b"..." its bytes, exit code, text in the message)
        with open(os.path.join(self.cwd, "glyphs.dic"), "wb") as f:
            f.write(b"smile=\x01/\r\nline=\x0a?\r\n")
        with open(os.path.join(self.cwd, "-"), "wb") as f:
            f.write(b"dash=Strich/\r\n")
        rules = [
            # the word is checked after decoding: an overlong line end is none,
            # a glyph that stands for a line end is one
            ("overlong LF", ["-d", "glyphs.dic", b"\xc0\x8a"], None, b"", 1, ""),
            ("overlong CR", ["-d", "glyphs.dic", b"\xc0\x8d"], None, b"", 1, ""),
            ("overlong LF, 3 bytes", ["-d", "glyphs.dic", b"\xe0\x80\x8a"], None, b"", 1, ""),
            ("glyph of LF", ["-d", "glyphs.dic", "\u25d9"], None, b"", 2, "Zeilenwechsel"),
            # a character without a CP437 form matches nothing; the glyph of a
            # control byte stands for it
            ("emoji", ["-d", "glyphs.dic", "\U0001f600"], None, b"", 1, ""),
            ("euro", ["-d", "glyphs.dic", "\u20ac"], None, b"", 1, ""),
            ("smiley glyph", ["-d", "glyphs.dic", "\u263a"], None, b"", 0, ""),
            # the dictionary and ZEM.CFG are ordinary files however they are
            # opened, standard input closed or not
            ("device in ZEM.CFG", ["Haus"], b"/dev/zero\r\n", b"", 2, "Dateizugriff verweigert."),
            ("device in ZEM.CFG, input closed", ["Haus"], b"/dev/zero\r\n", None, 2,
             "Dateizugriff verweigert."),
            ("device by -d", ["-d", "/dev/zero", "Haus"], None, b"", 2, "Dateizugriff verweigert."),
            ("\"-\" in ZEM.CFG is a file", ["Strich"], b"-\r\n", b"cat=Katze/\r\n", 0, ""),
            ("-d - is standard input", ["-d", "-", "Katze"], None, b"cat=Katze/\r\n", 0, ""),
            ("-d - closed", ["-d", "-", "Katze"], None, None, 1, ""),
            ("empty -d", ["-d", "", "Haus"], None, b"", 2, "-d"),
            ("input closed, ZEM.CFG fine", ["Rathaus"], None, None, 0, ""),
        ]
        for what, args, cfg, stdin, code, text in rules:
            with self.subTest(what=what):
                with open(os.path.join(self.cwd, "ZEM.CFG"), "wb") as f:
                    f.write(cfg or b"ZEM.DIC\r\n")
                r = subprocess.run([ZEM] + args, cwd=self.cwd, env=self.env, capture_output=True,
                                   timeout=60, input=stdin,
                                   stdin=subprocess.DEVNULL if stdin is None else None,
                                   preexec_fn=(lambda: os.close(0)) if stdin is None else None)
                self.assertEqual(r.returncode, code, (what, r.stdout, r.stderr))
                self.assertIn(text, r.stderr.decode())
                self.assertEqual(r.stderr == b"", code != 2, what)
        # output that cannot be written fails: a full device, a closed
        # standard output (arguments, closed)
        for args, closed in [(["--help"], False), (["--version"], False), (["--help"], True),
                             (["Rathaus"], True)]:
            with self.subTest(args=args, closed=closed), open("/dev/full", "wb") as full:
                r = subprocess.run([ZEM] + args, cwd=self.cwd, env=self.env, stdout=full,
                                   stderr=subprocess.PIPE, timeout=60,
                                   preexec_fn=(lambda: os.close(1)) if closed else None)
                self.assertEqual(r.returncode, 2, args)
                self.assertIn("Schreibfehler", r.stderr.decode())

    def test_input_that_stops_giving_data(self):
        # A pipe whose writer neither writes nor ends: an error after 5 s,
        # not a wait for ever.
        writer = subprocess.Popen(["sleep", "30"], stdout=subprocess.PIPE)
        self.addCleanup(writer.kill)
        r = subprocess.run([ZEM, "-d", "-", "Katze"], stdin=writer.stdout, capture_output=True,
                           env=self.env, cwd=self.cwd, timeout=60)
        writer.stdout.close()
        self.assertEqual(r.returncode, 2)
        self.assertIn("5 s", r.stderr.decode())

    def test_configuration_as_dos_writes_it(self):
        os.makedirs(os.path.join(self.cwd, "Dict"))
        write_dic(os.path.join(self.cwd, "Dict", "words.dic"), ["dog=Hund/"])
        with open(os.path.join(self.cwd, "ZEM.CFG"), "wb") as f:
            f.write(b"\xef\xbb\xbf.\\DICT\\WORDS.DIC   \r\n")
        self.check(["Hund"], ["dog=Hund/"], True, 0)
        # a configuration that names no dictionary
        with open(os.path.join(self.cwd, "ZEM.CFG"), "wb") as f:
            f.write(b"   \r\nZEM.DIC\r\n")
        r = self.check(["Hund"], [], True, 2)
        self.assertIn("ZEM.CFG nennt kein W\u00f6rterbuch", r.stderr.decode())
        # no configuration anywhere: a message naming ZEM.CFG
        empty = os.path.join(self.cwd, "empty")
        os.makedirs(empty)
        r = self.check(["Hund"], [], True, 2, cwd=empty)
        self.assertIn("ZEM.CFG", r.stderr.decode())

    def test_many_hits_in_every_group(self):
        # More hits of the later groups than the ranking keeps in memory: they
        # are found again in a further pass and still come out complete and in
        # order, after the best ones.
        n = 400000
        lines = ["e%d=das Haus %d" % (i, i) for i in range(n)]
        lines += ["h%d=Hausnummer %d/" % (i, i) for i in range(n // 2)]
        lines.append("house=Haus/")
        write_dic(os.path.join(self.cwd, "big.dic"), lines)
        r = run(["-d", "big.dic", "Haus"], self.cwd, self.env)
        self.assertEqual(r.returncode, 0)
        out = r.stdout.decode().split("\n")[:-1]
        # whole words of a term (file order once too many), then prefixes
        self.assertEqual(len(out), len(lines))
        self.assertEqual(out[0], "house=Haus/")
        self.assertTrue(out[1:n + 1] == lines[:n], "the whole words in file order")
        self.assertTrue(out[n + 1:] == lines[n:n + n // 2], "then the prefixes")
        r = run(["-d", "big.dic", "-n", "3", "Haus"], self.cwd, self.env)
        self.assertEqual(r.stdout.decode().split("\n")[:-1], ["house=Haus/", "e0=das Haus 0", "e1=das Haus 1"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
