"""zem on DOS, end to end: ZEM.COM runs in DOSBox with copies of the data
files, real keys go in through X, and the screen and cursor are read from
the guest from outside.  The flows, the expected texts and the model of the
dictionary pass are shared with the terminal test (tests/zem_expect.py);
this file drives DOSBox and adds what only DOS shows."""
import os
import subprocess
import sys

import harness as H

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import zem_expect as E  # noqa: E402

CHUNK = 12      # keys typed before waiting for the program (BIOS buffer: 15)
KEYS = {"Enter": "Return", "Space": "space", "C-y": "ctrl+y", "M-h": "alt+h"}


class Screen(H.Screen):

    def same(self, other):
        return self.chars == other.chars and self.attrs == other.attrs


class Zem(E.Driver):
    """One run of ZEM.COM in a fresh DOSBox session (the E.Driver)."""

    def __init__(self, case, cfg=None, files=None, dirs=(), help_file=True,
                 cfg_is_dir=False):
        H.require_programs(case, "ZEM.COM")
        self.case = case
        self.box = box = case.box()
        box.copy_program("ZEM.COM")
        if cfg_is_dir:
            os.makedirs(box.path("ZEM.CFG"))
        else:
            box.write_file("ZEM.CFG", E.data_file("ZEM.CFG") if cfg is None else cfg)
        box.write_file("ZEM.DIC", E.data_file("ZEM.DIC"))
        if help_file:
            box.write_file("SYSHELP.HLP", E.data_file("syshelp.Hlp"))
        for name, data in (files or {}).items():
            box.write_file(name.upper(), data)
        for d in dirs:
            os.makedirs(box.path(d.upper()))
        box.start([box.sync("before"), "ZEM.COM", box.sync("end"), "exit"])
        box.wait_sync("before")
        self.start_cursor = box.cursor()
        box.release()

    def keys(self, *names):
        self.box.keys(*[KEYS.get(k, k) for k in names])

    def type_text(self, text):
        self.box.type(text)

    def type_word(self, text, before=""):
        for i in range(0, len(text), CHUNK):
            self.box.type(text[i:i + CHUNK])
            self.case.wait_prompt(self, before + text[:i + CHUNK])

    def screen(self):
        return Screen(self.box.screen_raw())

    def cursor(self):
        return self.box.cursor().pos

    def cursor_visible(self):
        return self.box.cursor().visible

    def wait_until(self, pred, what):
        return self.box.wait_until(pred, what=what)

    def wait_text(self, text, row, col=None):
        return self.box.wait_text(text, row=row, col=col)[0]

    def wait_gone(self, text):
        return self.box.wait_gone(text)

    def read(self, name):
        return self.box.read_file(name.upper())

    def listdir(self):
        return [n.lower() for n in self.box.files()]

    def wait_end(self):
        code = self.box.wait_sync("end")
        s = self.box.screen()
        return code, [s.text(r) for r in range(1, 26)]

    def quit(self):
        """N: exit code 0, the screen empty white on black, the cursor
        home in the shape it had before."""
        self.keys("n")
        code = self.box.wait_sync("end")
        s, cursor = self.box.screen(), self.box.cursor()
        self.case.assertEqual(code, 0)
        self.case.assertScreen(s, [], rest_blank=True, blank_attr=E.ATTR_END)
        self.case.assertEqual(cursor.pos, (1, 1))
        self.case.assertEqual((cursor.start, cursor.end),
                              (self.start_cursor.start, self.start_cursor.end))


class ZemCase(H.DosBoxTestCase):
    # DOSBox turns "/" into "\": "Haus/" would create HAUS, unless a
    # directory of that name stands in the way.
    HIT_FILE_DIRS = ("HAUS",)
    DIRECTORY_CODE = 5
    DEVICE_DICTIONARY = b"NUL"

    def start(self, **kw):
        return Zem(self, **kw)


class ZemSearchCycle(ZemCase, E.SearchCycleFlows):
    pass


class ZemPromptKeys(ZemCase, E.PromptKeyFlows):
    pass


class ZemHitFile(ZemCase, E.HitFileFlows):

    def test_empty_word_in_file_mode(self):
        # Standard output is the screen through DOS: the hits scroll it.
        s = self.empty_word_in_file_mode()
        hits, _ = E.search(E.data_file("ZEM.DIC"), "", False)
        self.assertIsNotNone(s.find(E.screen_text(hits[-1])), s.dump())


class ZemBadInput(ZemCase, E.BadInputFlows):
    pass


class ZemFieldCharacters(ZemCase, E.Steps):

    def alt_numpad(self, z, code):
        """A character typed by its code: ALT held, the digits on the keypad."""
        digits = ["KP_%s" % d for d in str(code)]
        subprocess.run(["xdotool", "keydown", "alt", "key", "--delay", "40"]
                         + digits + ["keyup", "alt"], env=z.box.env, check=True)

    def test_characters_with_special_key_codes_and_control_characters(self):
        # n-tilde has ESC's code, the degree sign F3's, the inverted
        # exclamation mark Home's, the middle dot F1's: typed, they are text.
        # Ctrl+J and Ctrl+G are not written into the field.
        z = self.start()
        self.wait_prompt(z)
        indicators = z.screen().text(E.FIELD_ROW, E.MATCH_COL, 8)
        z.type_text("a")
        word = "a"
        for code, char in ((164, "ñ"), (248, "°"), (173, "¡"), (250, "·")):
            self.alt_numpad(z, code)
            word += char
            self.wait_prompt(z, word)
        z.keys("ctrl+j", "ctrl+g")
        z.type_text("b")
        s = self.wait_prompt(z, word + "b")
        self.assertEqual(s.text(E.FIELD_ROW, E.MATCH_COL, 8), indicators)
        for row, title in E.TITLES:
            self.assertIn(title, s.text(row))
