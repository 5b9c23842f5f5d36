"""zem end to end, shared by its DOSBox test (tests/dosbox/test_zem.py) and
its terminal test (tests/terminal/test_zem_terminal.py): the fixed texts,
the screen positions, a small model of the dictionary pass (lines,
matching, hit limit) that gives the expected hits and entry counts, and the
flows both tests run.

Each test file supplies a driver for one run of zem (see Driver below);
texts are Unicode as they appear on the screen, files are bytes (CP437)."""

import os

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA_DIR = os.path.join(SOURCE_DIR, "data")


def data_file(name):
    with open(os.path.join(DATA_DIR, name), "rb") as f:
        return f.read()


# ---- screen layout (absolute screen positions, 1-based)
FIELD_ROW, FIELD_COL, FIELD_LEN = 2, 17, 50     # search-word field
MATCH_COL, TARGET_COL = 71, 76                 # "Eng"/"All", "Dat"/"Mon"
OUT_TOP, OUT_ROWS, OUT_LEFT, OUT_WIDTH = 5, 16, 2, 78
INFO_ROW = 23
COUNT_COL = 41          # window column 40
NOMATCH_COL = 43        # window column 42
IOERR_COL = 2           # window column 1
QUESTION = " Nochmal suchen J/N ? "
QUESTION_ROW, QUESTION_COL = 25, 30
MAKER_COL = 2

# Attributes (DOS: background << 4 | text colour, bit 7 blink).
ATTR_INDICATOR = 0x71   # blue on the inverse (light grey) background
ATTR_BLINKING = 0xF1    # the same, blinking
# The hits: the pass enters the output window again before writing, which
# brings back the window's own colours (white on blue), so the low
# intensity set at the end of the prompt does not reach them.
ATTR_HITS = 0x1F
ATTR_OUTPUT = 0x1F      # the output window's own colours
ATTR_FIELD = 0x70       # the inverse field while editing
ATTR_END = 0x0F         # the screen after N

TITLES = [(1, "[ ZEM TSR 5.0a ]"),
          (3, "[ F1=Hilfe / F2=Datei / F3=Eng / F4=Allg / F5=Dat / F6=Mon ]"),
          (4, "[ Ausgabefenster ]"), (22, "[ Hinweise / Informationen ]")]

NOMATCH = "Keine Übereinstimmung gefunden !"
COUNT = "%d Begriffe wurden durchsucht."
FILE_MESSAGE = "         Die gefundenen Begriffe wurden in eine Datei geschrieben !!        "
PAUSE = "<Taste drücken>"
NO_FILE_BOX = [
    "╔" + 46 * "═" + "╗",
    "║ Die Datei konnte nicht geschrieben werden !! ║",
    "╚" + 46 * "═" + "╝",
]
MISSING_CFG = [
    "╔" + 51 * "═" + "╗",
    "║ Die Datei ZEM.CFG konnte nicht gefunden werden !! ║",
    "║      Tip : Schauen Sie in HANDBUCH.TXT nach !     ║",
    "╚" + 51 * "═" + "╝",
]
IO_TEXT = {2: "  Datei nicht gefunden.", 5: "  Dateizugriff verweigert."}

PATH_TITLE = "[ Wörterbuchpfad/Datei ]"
PATH_TITLE_ROW, PATH_TITLE_COL = 6, 28
PATH_FIELD_ROW, PATH_FIELD_COL = 7, 21

HELP_TOPIC = "HilfeEingabefeld"
HELP_FAILURE = "Hilfesystem nicht initialisiert!"
HELP_FAILURE_ROW, HELP_FAILURE_COL = 24, 24   # in the red box, columns 22-58


def reference_page1(default_path):
    return [
        "",
        " F1       : Aufruf der Hilfefunktion ",
        " F2       : Wechsel der Begriffsdatei, Voreinstellung: " + default_path,
        " F3       : Zwingt zum suchen vom Zeilenanfang (Engl.) ",
        " F4       : Allgemeines suchen in voller Zeilenlänge ",
        " F5       : Ausgabe nur am Monitor ",
        " F6       : Ausgabe am Monitor und in eine Datei, Dateiname = Suchwort",
        " ESC      : Löscht die Eingabezeile",
        " Suchwort : Engl.Wortkombinationen müssen mit einem Unterstrich verbunden",
        "            z.B. write_read-head. Bei dt. Wortkom. entfällt dieses.",
        "",
        "<-,->,Einfg,Entf : Tasten zum Editieren der Eingabe",
        "  /       : Hilft bei der Suche von dt. Einzelwörtern",
        " \"=\"      : trennt den englischen vom deutschen Begriff !",
        "",
        " <TASTE> ",
    ]


REFERENCE_PAGE2 = [
    "",
    " Beispiele :        a        : Zeigt max.42 Begriffe die a enthalten",
    "                   ting=     : Zeigt max.42 Begriffe die mit \"ting\" enden ",
    "                   Haus/     : Findet garantiert das dt. Einzelwort Haus  ",
    "               _controller   : Sucht nur nach Wortkmb.mit diesem Ende     ",
    "                   _at_      : Sucht einen Satzteil mit dieser Bedeutung  ",
    "",
    " Achten Sie auf Groß- oder Kleinschreibung der Begriffe !! ",
    "",
    " <TASTE> ",
]


def output_rows(lines):
    """The 16 rows of the output window (78 columns each, padded) after
    writing lines into the emptied window, each followed by a line end:
    the window scrolls, and the cursor row after the last line end is
    blank."""
    rows = [""]
    for line in lines:
        assert len(line) < OUT_WIDTH, line
        rows[-1] = line
        rows.append("")
    rows = rows[-OUT_ROWS:]
    rows += [""] * (OUT_ROWS - len(rows))
    return [r.ljust(OUT_WIDTH) for r in rows]


def monitor_lines(hits):
    """What the pass writes into the output window: the hits, with the
    pause line after the 14th and the 28th."""
    out = []
    for i, h in enumerate(hits, 1):
        out.append(h)
        if i in (14, 28):
            out.append(PAUSE)
    return out


# ---- the dictionary pass
def dictionary_lines(data, buffer_size=20480):
    """The entries the reader hands out of a file smaller than its buffer:
    lines end at CR, the LF at the start of a line is dropped, a line is
    cut to 255 characters, a trailing Ctrl-Z is no data, and a last piece
    without line end counts when it is not empty."""
    assert len(data) < buffer_size
    if data.endswith(b"\x1a"):
        data = data[:-1]
    pieces = data.split(b"\r")
    out = []
    for i, p in enumerate(pieces):
        if p.startswith(b"\n"):
            p = p[1:]
        if i == len(pieces) - 1 and not p:
            break
        out.append(p[:255])
    return out


def search(data, word, from_start):
    """(hit lines, entries searched) of one pass with the 43-hit limit.
    Lines are compared by their first 80 characters."""
    if isinstance(word, str):
        word = word.encode("cp437")
    hits, searched = [], 0
    for line in dictionary_lines(data):
        line = line[:80]
        searched += 1
        if line.startswith(word) if from_start else word in line:
            hits.append(line)
            if len(hits) > 42:
                break
    return hits, searched


def screen_text(line):
    """Bytes of a dictionary line as the screen shows them (CP437)."""
    return line.decode("cp437")


def help_topic(data, topic=HELP_TOPIC):
    """(left, top, right, bottom, title, footer, text lines) of a topic of
    syshelp.Hlp."""
    lines = data.decode("cp437").replace("\x1a", "").split("\r\n")
    i = lines.index("#" + topic)
    left, top, right, bottom = (int(x) for x in lines[i + 1].split()[:4])
    title, footer = lines[i + 2], lines[i + 3]
    end = lines.index("#end", i + 4)
    return left, top, right, bottom, title, footer, lines[i + 4:end]


ARROWS = "→←↑↓"         # written at column 3 of the topic's text rows 2-5


def help_rows(data):
    """{(row, col): text} expected on the screen while the field help is
    shown: the topic's text lines with the arrows put in."""
    left, top, right, bottom, title, footer, text = help_topic(data)
    out = {}
    for i, line in enumerate(text, 1):
        if 2 <= i <= 5:
            line = line[:2] + ARROWS[i - 2] + line[3:]
        out[(top + i, left + 1)] = line
    out[(top, left)] = "╔"
    out[(bottom, right)] = "╝"
    return out, title


# A word that no dictionary line holds; 50 characters end the field.
WORD_50 = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX"
assert len(WORD_50) == FIELD_LEN

# The binary dictionary of the bad-input tests: every byte value, a fixed
# pseudo-random body with CR, LF and Ctrl-Z inside, and one entry at its end.
BINARY_WORD = "zzfinal"


def binary_dictionary():
    body = bytearray(range(256))
    x = 12345
    for _ in range(6000):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        body.append((x >> 16) & 0xFF)
    return bytes(body) + b"\r\nzzfinal=Ende/\r\n"


# ---- checks shared by both tests: s is a screen with text(row, col,
# length) and attr(row, col) (DOS attribute bytes).
def output(s):
    """The 16 rows of the output window's inside."""
    return [s.text(OUT_TOP + i, OUT_LEFT, OUT_WIDTH) for i in range(OUT_ROWS)]


def info_row(s):
    return s.text(INFO_ROW, 2, 78)


def attrs(s, row, col, length):
    return [s.attr(row, c) for c in range(col, col + length)]


class Assertions:
    """Mix-in for unittest.TestCase."""

    def assertIndicators(self, s, match, target):
        self.assertEqual(s.text(FIELD_ROW, MATCH_COL, 3), match)
        self.assertEqual(s.text(FIELD_ROW, TARGET_COL, 3), target)
        self.assertEqual(attrs(s, FIELD_ROW, MATCH_COL, 3), [ATTR_INDICATOR] * 3)
        blink = ATTR_BLINKING if target == "Dat" else ATTR_INDICATOR
        self.assertEqual(attrs(s, FIELD_ROW, TARGET_COL, 3), [blink] * 3)

    def assertHits(self, s, hits, searched):
        """The hits from the top of the output window, the count on the
        info row."""
        self.assertEqual(output(s), output_rows([screen_text(h) for h in hits]))
        for i, h in enumerate(hits):
            self.assertEqual(attrs(s, OUT_TOP + i, OUT_LEFT, len(h)), [ATTR_HITS] * len(h))
        self.assertEqual(info_row(s), ((COUNT_COL - 2) * " " + COUNT % searched).ljust(78))

    def assertInfo(self, s, error="", nomatch=True):
        """The info row: an open error from window column 1, the no-match
        message at window column 42, nothing else."""
        want = error.ljust(NOMATCH_COL - IOERR_COL) + (NOMATCH if nomatch else "")
        self.assertEqual(info_row(s), want.ljust(78))

    def assertNoHits(self, s, error=""):
        self.assertEqual(output(s), output_rows([]))
        self.assertInfo(s, error)


# ---- the flows
class Driver:
    """What a test file provides for one run of zem, made by
    case.start(cfg=None, files=None, dirs=(), help_file=True,
    cfg_is_dir=False) in a folder with copies of the data files.  Key
    names are tmux's: F1, Enter, Escape, Space, Up, C-y, M-h, j.  File
    names are given as zem spells them."""

    def keys(self, *names):
        """Press keys."""

    def type_text(self, text):
        """Type text without waiting."""

    def type_word(self, text, before=""):
        """Type into the search-word field (holding before) and wait until
        it shows the text."""

    def screen(self):
        """The screen now: text(row, col, length), attr(row, col),
        find(text), same(other screen)."""

    def cursor(self):
        """(row, col) of the cursor."""

    def cursor_visible(self):
        """Whether the cursor is shown."""

    def wait_until(self, pred, what):
        """Poll pred until it gives a true value and return that."""

    def wait_text(self, text, row, col=None):
        """Wait until text stands on row (from col); return the screen."""

    def wait_gone(self, text):
        """Wait until text is nowhere on the screen."""

    def read(self, name):
        """Contents of a file in zem's folder."""

    def hit_file(self, lines):
        """What a hit file holds with these dictionary lines (CP437 bytes):
        on DOS the lines as read, each with CR LF."""
        return b"".join(line + b"\r\n" for line in lines)

    def listdir(self):
        """Names in zem's folder, sorted, as zem spells them."""

    def wait_end(self):
        """Wait for zem's end: (exit code, rows of the screen it left)."""

    def quit(self):
        """N at the question; checks exit code 0 and the emptied screen."""


class Steps(Assertions):
    """Steps of the flows.  The flow classes below are mixed into
    unittest.TestCase classes that define start() (giving a Driver),
    HIT_FILE_DIRS (directories that make "Haus/" uncreatable),
    DIRECTORY_CODE (the error of opening a directory) and DEVICE_DICTIONARY
    (a device path that ZEM.CFG may name)."""
    HIT_FILE_DIRS = ()
    DIRECTORY_CODE = 5

    # ---- steps
    def field_shows(self, z, word):
        s = z.screen()
        return (s.text(FIELD_ROW, FIELD_COL, FIELD_LEN) == word.ljust(FIELD_LEN)
                and s.attr(FIELD_ROW, FIELD_COL) == ATTR_FIELD
                and s.text(QUESTION_ROW, QUESTION_COL, len(QUESTION)) != QUESTION and s)

    def wait_prompt(self, z, word=""):
        """The search-word field being edited with word in it, cursor behind it."""
        def ready():
            s = self.field_shows(z, word)
            return s and z.cursor() == (FIELD_ROW, FIELD_COL + len(word)) and s
        return z.wait_until(ready, "the search-word field with %r" % word)

    def wait_question(self, z):
        return z.wait_text(QUESTION, QUESTION_ROW, QUESTION_COL)

    def wait_output(self, z, lines, what):
        want = output_rows(lines)
        return z.wait_until(lambda: (lambda s: output(s) == want and s)(z.screen()), what)

    def search(self, z, word):
        """From an empty field: the word, Enter; the screen at the question."""
        z.type_word(word)
        z.keys("Enter")
        return self.wait_question(z)

    def again(self, z, word):
        z.keys("j")
        return self.wait_prompt(z, word)

    def to_file_mode(self, z):
        z.keys("F5")
        z.wait_text("Dat", FIELD_ROW, TARGET_COL)

    def change_path(self, z, path, old):
        z.keys("F2")
        s = z.wait_text(PATH_TITLE, PATH_TITLE_ROW, PATH_TITLE_COL)
        self.assertEqual(s.text(PATH_FIELD_ROW, PATH_FIELD_COL, 40), old.ljust(40))
        z.keys("C-y")
        z.wait_until(lambda: z.screen().text(PATH_FIELD_ROW, PATH_FIELD_COL, 40) == 40 * " ",
                     "path field emptied")
        z.type_text(path)
        z.wait_text(path, PATH_FIELD_ROW, PATH_FIELD_COL)
        z.keys("Enter")
        z.wait_gone(PATH_TITLE)

    def wait_restored(self, z, before):
        z.wait_until(lambda: z.screen().same(before), "the screen as before")


class SearchCycleFlows(Steps):

    def test_modes_hits_and_search_again(self):
        dic = data_file("ZEM.DIC")
        z = self.start()
        s = self.wait_prompt(z)
        for row, title in TITLES:
            self.assertIn(title, s.text(row))
        self.assertTrue(s.text(25, MAKER_COL).strip())
        self.assertIndicators(s, "All", "Mon")

        # "All": the word anywhere in the line.
        s = self.search(z, "Haus")
        self.assertHits(s, *search(dic, "Haus", False))

        # J: drawn anew, word and modes kept.  Up and F7 end the field
        # without any action; F3 shows "Eng" at once.
        s = self.again(z, "Haus")
        self.assertEqual(output(s), output_rows([]))
        self.assertEqual(info_row(s), 78 * " ")
        z.keys("Up", "F7", "F3")
        z.wait_text("Eng", FIELD_ROW, MATCH_COL)
        s = self.wait_prompt(z, "Haus")
        self.assertIndicators(s, "Eng", "Mon")
        z.keys("Enter")
        self.assertNoHits(self.wait_question(z))

        # "Eng" stays for the next search; ESC empties the word.
        s = self.again(z, "Haus")
        self.assertIndicators(s, "Eng", "Mon")
        z.keys("Escape")
        self.wait_prompt(z, "")
        s = self.search(z, "house")
        self.assertHits(s, *search(dic, "house", True))

        # More than 42 hits: pauses after the 14th and the 28th, 43 shown.
        self.again(z, "house")
        z.keys("F4", "Escape")
        s = self.wait_prompt(z, "")
        self.assertIndicators(s, "All", "Mon")
        hits, searched = search(dic, "a", False)
        self.assertEqual(len(hits), 43)
        lines = monitor_lines([screen_text(h) for h in hits])
        z.type_word("a")
        z.keys("Enter")
        self.wait_output(z, lines[:15], "first pause")
        z.keys("Space")
        self.wait_output(z, lines[:30], "second pause")
        self.assertFalse(self.field_shows(z, "a"))
        self.assertNotIn(QUESTION, z.screen().text(QUESTION_ROW))
        z.keys("Space")
        s = self.wait_question(z)
        self.assertEqual(output(s), output_rows(lines))
        self.assertEqual(info_row(s).rstrip(), (COUNT_COL - 2) * " " + COUNT % searched)

        # A key other than J/N is ignored; N ends.
        z.keys("x")
        self.assertTrue(self.wait_question(z))
        z.quit()


class PromptKeyFlows(Steps):

    def test_key_reference_pages(self):
        z = self.start()
        self.wait_prompt(z)
        z.type_word("Haus")
        z.keys("F1")
        page1 = reference_page1("ZEM.DIC")
        s = self.wait_output(z, page1, "first reference page")
        self.assertEqual(attrs(s, OUT_TOP, OUT_LEFT, 40), [ATTR_OUTPUT] * 40)
        z.keys("Space")
        self.wait_output(z, page1 + REFERENCE_PAGE2, "second reference page")
        z.keys("Space")
        s = self.wait_prompt(z, "Haus")
        self.assertEqual(output(s), output_rows([]))
        self.assertEqual(attrs(s, OUT_TOP + 3, OUT_LEFT, 78), [ATTR_OUTPUT] * 78)
        z.keys("Enter")
        s = self.wait_question(z)
        self.assertHits(s, *search(data_file("ZEM.DIC"), "Haus", False))

    def test_fifty_characters_start_the_search(self):
        z = self.start()
        self.wait_prompt(z)
        z.type_word(WORD_50[:48])
        z.type_text(WORD_50[48:])
        s = self.wait_question(z)
        self.assertEqual(s.text(FIELD_ROW, FIELD_COL, FIELD_LEN), WORD_50)
        self.assertInfo(s)
        self.again(z, WORD_50)
        z.keys("Escape")
        self.wait_prompt(z, "")

    def test_path_change(self):
        z = self.start()
        self.wait_prompt(z)
        z.type_word("house")
        self.change_path(z, "NOFILE.DIC", "ZEM.DIC")
        self.wait_prompt(z, "house")
        z.keys("Enter")
        self.assertNoHits(self.wait_question(z), IO_TEXT[2])
        # The new path stays; the reference page names the path from
        # ZEM.CFG all the same; ESC in the path window empties the path.
        self.again(z, "house")
        z.keys("F1")
        self.wait_output(z, reference_page1("ZEM.DIC"), "first reference page")
        z.keys("Space")
        self.wait_output(z, reference_page1("ZEM.DIC") + REFERENCE_PAGE2, "second page")
        z.keys("Space")
        self.wait_prompt(z, "house")
        z.keys("F2")
        s = z.wait_text(PATH_TITLE, PATH_TITLE_ROW, PATH_TITLE_COL)
        self.assertEqual(s.text(PATH_FIELD_ROW, PATH_FIELD_COL, 40), "NOFILE.DIC".ljust(40))
        z.keys("Escape")
        z.wait_gone(PATH_TITLE)
        self.wait_prompt(z, "house")
        self.change_path(z, "ZEM.DIC", "")
        self.wait_prompt(z, "house")
        z.keys("Enter")
        s = self.wait_question(z)
        self.assertHits(s, *search(data_file("ZEM.DIC"), "house", False))
        z.quit()

    def test_field_help(self):
        z = self.start()
        self.wait_prompt(z)
        z.type_word("Ha")
        before = z.screen()
        z.keys("M-h")
        rows, title = help_rows(data_file("syshelp.Hlp"))
        s = z.wait_until(lambda: (lambda s: s.find(title) and s)(z.screen()), "the field help")
        for (r, c), text in rows.items():
            self.assertEqual(s.text(r, c, len(text)), text, (r, c))
        self.assertFalse(z.cursor_visible())
        z.keys("Escape")
        self.wait_restored(z, before)
        z.type_word("us", "Ha")
        z.keys("Enter")
        s = self.wait_question(z)
        self.assertHits(s, *search(data_file("ZEM.DIC"), "Haus", False))

    def test_field_help_without_help_file(self):
        z = self.start(help_file=False)
        self.wait_prompt(z)
        z.type_word("Ha")
        before = z.screen()
        z.keys("M-h")
        z.wait_text(HELP_FAILURE, HELP_FAILURE_ROW, HELP_FAILURE_COL)
        z.keys("Escape")
        self.wait_restored(z, before)
        z.type_word("us", "Ha")


class HitFileFlows(Steps):

    def test_hits_into_files(self):
        dic = data_file("ZEM.DIC")
        z = self.start(files={"qqq": b"old"})
        self.wait_prompt(z)
        self.to_file_mode(z)
        # Named after the first 8 characters; 43 hits at most and no pauses;
        # an existing file is emptied, and the message stands also when
        # nothing was found.
        for word, name in (("write_read-head", "write_re"), ("a", "a"), ("qqq", "qqq")):
            s = self.search(z, word)
            self.assertIndicators(s, "All", "Dat")
            hits, _ = search(dic, word, False)
            self.assertEqual(z.read(name), z.hit_file(hits), word)
            self.assertEqual(output(s), output_rows([]))
            self.assertEqual(info_row(s), FILE_MESSAGE.ljust(78))
            self.again(z, word)
            z.keys("Escape")
            self.wait_prompt(z, "")

    def empty_word_in_file_mode(self):
        """The empty name stands for standard output; afterwards the next
        round draws the whole screen anew.  Returns the screen at the
        question."""
        z = self.start()
        fresh = self.wait_prompt(z)
        files = z.listdir()
        self.to_file_mode(z)
        z.keys("Enter")
        at_question = self.wait_question(z)
        s = self.again(z, "")
        for row in range(1, 26):
            length = MATCH_COL - 1 if row == FIELD_ROW else 80
            self.assertEqual(s.text(row, 1, length), fresh.text(row, 1, length), row)
        self.assertEqual(z.listdir(), files)
        return at_question

    def uncreatable_hit_file(self, word, **kw):
        z = self.start(**kw)
        self.wait_prompt(z)
        self.to_file_mode(z)
        z.type_word(word)
        z.keys("Enter")
        code, rows = z.wait_end()
        self.assertEqual(code, 0)
        self.assertEqual([r[:49] for r in rows[OUT_TOP - 1:OUT_TOP + 2]],
                         ["║" + l for l in NO_FILE_BOX], "\n".join(rows))
        self.assertEqual(rows[OUT_TOP + 2][1:79], 78 * " ")
        return z

    def test_uncreatable_hit_file_ends_the_program(self):
        self.uncreatable_hit_file("Haus/", dirs=self.HIT_FILE_DIRS)

    def test_hit_file_never_replaces_the_dictionary(self):
        # The word names the dictionary itself: refused, the file stays.
        z = self.uncreatable_hit_file("ZEM.DIC")
        self.assertEqual(z.read("ZEM.DIC"), data_file("ZEM.DIC"))


class BadInputFlows(Steps):

    def search_once(self, word="house", **kw):
        z = self.start(**kw)
        self.wait_prompt(z)
        s = self.search(z, word)
        z.quit()
        return s

    def test_missing_dictionary(self):
        self.assertNoHits(self.search_once(cfg=b"NOFILE.DIC\r\n"), IO_TEXT[2])

    def test_empty_dictionary(self):
        self.assertNoHits(self.search_once(cfg=b"EMPTY.DIC\r\n", files={"EMPTY.DIC": b""}))

    def test_dictionary_is_a_device(self):
        # Read only when an ordinary file: a device is refused at once.
        s = self.search_once(cfg=self.DEVICE_DICTIONARY + b"\r\n")
        self.assertNoHits(s, IO_TEXT[5])

    def test_dictionary_is_a_directory(self):
        s = self.search_once(cfg=b"DICDIR\r\n", dirs=["DICDIR"])
        self.assertNoHits(s, IO_TEXT[self.DIRECTORY_CODE])

    def test_binary_dictionary(self):
        data = binary_dictionary()
        s = self.search_once(BINARY_WORD, cfg=b"BINARY.DIC\r\n", files={"BINARY.DIC": data})
        self.assertHits(s, *search(data, BINARY_WORD, False))

    def test_configuration_is_a_directory(self):
        z = self.start(cfg_is_dir=True)
        code, rows = z.wait_end()
        self.assertEqual(code, 0)
        self.assertEqual([r[:53] for r in rows[:4]], MISSING_CFG)
