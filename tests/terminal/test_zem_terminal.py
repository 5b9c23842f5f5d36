#!/usr/bin/python3
"""zem in a real terminal, end to end: the native zem runs in an 80x25 pane
of a private tmux server, in a temporary folder with copies of ZEM.CFG,
ZEM.DIC and syshelp.Hlp; keys go in with send-keys, the screen comes back
with capture-pane -e (text and colours from one capture). The flows, the
expected texts and the model of the dictionary pass are shared with the
DOSBox test (tests/zem_expect.py); this file drives tmux and adds what only
the terminal shows.

    test_zem_terminal.py --zem build/host/zem [-k PATTERN] [-v]

Exit code 0 when all tests pass, 1 otherwise, 77 when tmux is missing.
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import zem_expect as E  # noqa: E402
from test_terminal import ANSI, Tmux, parse_sgr_rows  # noqa: E402

ZEM = None
TIMEOUT = 15.0
END = re.compile(r"END rc=(\d+) stty=(\w+)")


class Screen:
    """capture-pane of the 80x25 pane: rows and columns 1-based, attributes
    turned back into DOS attribute bytes."""

    def __init__(self, escapes):
        # Text and colours from one capture, so they show the same moment.
        self.cells = parse_sgr_rows(escapes)[:25]
        self.rows = ["".join(c[0] for c in r).ljust(80) for r in self.cells]
        self.rows += [80 * " "] * (25 - len(self.rows))

    def text(self, row, col=1, length=None):
        t = self.rows[row - 1][col - 1:]
        return t if length is None else t[:length]

    def find(self, needle):
        for r, line in enumerate(self.rows, 1):
            i = line.find(needle)
            if i >= 0:
                return r, i + 1
        return None

    def attr(self, row, col):
        try:
            _, fg, bg, bright, blink = self.cells[row - 1][col - 1]
        except IndexError:
            return None
        return (0x80 if blink else 0) | ANSI[bg] << 4 | ANSI[fg] | (8 if bright else 0)

    def same(self, other):
        return self.cells == other.cells

    def dump(self):
        return "\n".join("%2d|%s|" % (i, r) for i, r in enumerate(self.rows, 1))


class Zem(E.Driver):
    """One run of zem in its own folder and tmux session (the E.Driver)."""
    count = 0

    def __init__(self, case, cfg=None, files=None, dirs=(), help_file=True,
                 cfg_is_dir=False, start=True, command=None):
        Zem.count += 1
        self.command = command or ZEM
        self.case, self.tmux = case, case.tmux
        self.name = "zem%d" % Zem.count
        self.dir = os.path.join(case.workdir, self.name)
        os.makedirs(self.dir)
        if cfg_is_dir:
            os.makedirs(self.path("ZEM.CFG"))
        else:
            self.write("ZEM.CFG", E.data_file("ZEM.CFG") if cfg is None else cfg)
        self.write("ZEM.DIC", E.data_file("ZEM.DIC"))
        if help_file:
            self.write("syshelp.Hlp", E.data_file("syshelp.Hlp"))
        for name, data in (files or {}).items():
            self.write(name, data)
        for d in dirs:
            os.makedirs(self.path(d))
        case.addCleanup(self.close)
        if start:
            self.start()

    def start(self):
        self.tmux.start(self.name, self.command, width=80, height=25, cwd=self.dir)

    def close(self):
        try:
            self.tmux("kill-session", "-t", self.name)
        except (RuntimeError, subprocess.TimeoutExpired):
            pass

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def hit_file(self, lines):
        # Natively UTF-8 with LF.
        return b"".join(line.decode("cp437").encode() + b"\n" for line in lines)

    def listdir(self):
        return sorted(os.listdir(self.dir))

    def keys(self, *names):
        for k in names:
            self.tmux.keys(self.name, k)

    def type_text(self, text):
        self.tmux.keys(self.name, "-l:" + text)

    def type_word(self, text, before=""):
        self.type_text(text)
        self.case.wait_prompt(self, before + text)

    def screen(self):
        return Screen(self.tmux.screen(self.name, escapes=True))

    def _cursor(self):
        out = self.tmux("display", "-p", "-t", self.name,
                        "#{cursor_y} #{cursor_x} #{cursor_flag}").split()
        return (int(out[0]) + 1, int(out[1]) + 1), out[2] == "1"

    def cursor(self):
        return self._cursor()[0]

    def cursor_visible(self):
        return self._cursor()[1]

    def wait_until(self, pred, what):
        deadline = time.time() + TIMEOUT
        while True:
            v = pred()
            if v:
                return v
            if time.time() > deadline:
                self.case.fail("timeout waiting for %s; screen:\n%s" % (
                    what, self.tmux.screen(self.name, history=True)))
            time.sleep(0.02)

    def wait_text(self, text, row, col=None):
        def look():
            s = self.screen()
            line = s.text(row)
            ok = text in line if col is None else line[col - 1:].startswith(text)
            return ok and s
        return self.wait_until(look, "%r on row %d" % (text, row))

    def wait_gone(self, text):
        return self.wait_until(lambda: (lambda s: s.find(text) is None and s)(self.screen()),
                               "%r to disappear" % text)

    def wait_end(self):
        """The shell line after zem: (exit code, rows of the pane); the
        terminal settings must be as before."""
        def ended():
            text = self.tmux.screen(self.name, history=True)
            m = END.search(text)
            return m and (m, text)
        m, text = self.wait_until(ended, "the end of zem")
        self.case.assertEqual(m.group(2), "same", "terminal settings restored")
        return int(m.group(1)), text.split("\n")

    def quit(self):
        """N: exit code 0 and nothing left on the screen."""
        self.keys("n")
        code, rows = self.wait_end()
        self.case.assertEqual(code, 0)
        self.case.assertEqual("\n".join(rows).strip(), "END rc=0 stty=same")


class ZemCase(unittest.TestCase):
    maxDiff = None
    DIRECTORY_CODE = 5
    DEVICE_DICTIONARY = b"/dev/zero"

    @classmethod
    def setUpClass(cls):
        cls.workdir = tempfile.mkdtemp(prefix="zemterm-")
        cls.tmux = Tmux(cls.workdir, "tmux-256color")

    @classmethod
    def tearDownClass(cls):
        cls.tmux.kill()
        shutil.rmtree(cls.workdir, ignore_errors=True)

    def start(self, **kw):
        return Zem(self, **kw)


class ZemSearchCycle(ZemCase, E.SearchCycleFlows):

    def test_umlaut_search(self):
        # Typed as UTF-8, searched and shown as code page 437.
        z = self.start()
        self.wait_prompt(z)
        s = self.search(z, "Rücken")
        self.assertHits(s, *E.search(E.data_file("ZEM.DIC"), "Rücken", False))
        self.assertEqual(s.text(E.OUT_TOP, 2, 12), "back=Rücken/")


class ZemPromptKeys(ZemCase, E.PromptKeyFlows):
    pass


class ZemHitFile(ZemCase, E.HitFileFlows):

    def test_empty_word_in_file_mode(self):
        self.empty_word_in_file_mode()


class ZemBadInput(ZemCase, E.BadInputFlows):

    @unittest.skipIf(os.geteuid() == 0, "root reads every file")
    def test_configuration_unreadable(self):
        z = Zem(self, start=False)
        os.chmod(z.path("ZEM.CFG"), 0)
        z.start()
        code, rows = z.wait_end()
        self.assertEqual(code, 0)
        self.assertEqual([r[:53] for r in rows[:4]], E.MISSING_CFG)


class ZemHitOrder(ZemCase, E.Steps):
    """The native screen ranks its hits as the one-shot look-up does;
    --file-order (and ZEM_FILE_ORDER, which the other tests set) gives the
    DOS programs' first hits in file order."""

    def test_ranked_by_default_file_order_on_request(self):
        data = E.data_file("ZEM.DIC")
        # a word in small letters: the forgiving and the byte-exact pass find
        # the same lines
        hits, searched = E.search(data, "house", False)
        ranked = subprocess.run([ZEM, "-d", "-", "house"], input=data, capture_output=True,
                                check=True).stdout.decode().splitlines()
        self.assertEqual(sorted(ranked), sorted(E.screen_text(h) for h in hits))
        self.assertNotEqual(ranked, [E.screen_text(h) for h in hits])
        file_order = [E.screen_text(h) for h in hits]
        for name, line, want in (("ranked", "env -u ZEM_FILE_ORDER '%s'", ranked),
                                 ("option", "env -u ZEM_FILE_ORDER '%s' --file-order", file_order),
                                 ("environment", "exec '%s'", file_order)):
            command = os.path.join(self.workdir, "zem-" + name)
            with open(command, "w") as f:
                f.write("#!/bin/sh\n" + line % ZEM + "\n")
            os.chmod(command, 0o755)
            with self.subTest(command=name):
                z = self.start(command=command)
                self.wait_prompt(z)
                s = self.search(z, "house")
                self.assertEqual(E.output(s), E.output_rows(want))
                self.assertEqual(E.info_row(s),
                                 ((E.COUNT_COL - 2) * " " + E.COUNT % searched).ljust(78))


class ZemSuggestion(ZemCase, E.Steps):
    """A word the ranked screen does not find: the nearest terms stand in
    the information window before the message."""

    def test_nearest_terms_on_a_miss(self):
        command = os.path.join(self.workdir, "zem-ranked")
        with open(command, "w") as f:
            f.write("#!/bin/sh\nenv -u ZEM_FILE_ORDER '%s'\n" % ZEM)
        os.chmod(command, 0o755)
        z = self.start(command=command)
        self.wait_prompt(z)
        s = self.search(z, "Hauss")
        self.assertEqual(E.output(s), E.output_rows([]))
        row = E.info_row(s)
        self.assertTrue(row.startswith("Meinten Sie: Haus"), row)
        self.assertIn("Keine \u00dcbereinstimmung gefunden !", row)


def main(module=None):
    """Runs the tests of module (this one unless given) against --zem."""
    global ZEM
    ap = argparse.ArgumentParser()
    ap.add_argument("--zem", required=True)
    ap.add_argument("-k", dest="pattern", action="append")
    ap.add_argument("-v", "--verbose", action="store_true")
    args = ap.parse_args()
    if shutil.which("tmux") is None:
        print("tmux not installed: skipped")
        return 77
    ZEM = os.path.abspath(args.zem)
    loader = unittest.TestLoader()
    if args.pattern:
        loader.testNamePatterns = ["*%s*" % p for p in args.pattern]
    suite = loader.loadTestsFromModule(module or sys.modules[__name__])
    res = unittest.TextTestRunner(verbosity=2 if args.verbose else 1).run(suite)
    return 0 if res.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
