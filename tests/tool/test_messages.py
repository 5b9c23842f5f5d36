#!/usr/bin/python3
"""Messages of the native programs: a text that comes from a file, the
environment or the command line reaches the terminal with its control
characters made visible as cat -v shows them (an ESC sequence in ZEM.CFG
cannot set the title or clear the screen), and the German texts spell
umlauts as umlauts.

    test_messages.py BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build"
ZEM = os.path.join(BUILD, "host", "zem")
ZEMTSR = os.path.join(BUILD, "host", "zemtsr")
# Sets the window title, rings and clears the screen when written raw.
NASTY = "\x1b]0;T\x07\x1b[2J"
SHOWN = "^[]0;T^G^[[2J"


class Messages(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zem-messages-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def run_program(self, argv, env_extra, cfg, terminal):
        for name in os.listdir(self.dir):
            os.unlink(os.path.join(self.dir, name))
        if cfg is not None:
            with open(os.path.join(self.dir, "ZEM.CFG"), "wb") as f:
                f.write(cfg)
        env = dict(os.environ, HOME=self.dir, XDG_CONFIG_HOME=self.dir + "/none",
                   LANG="C.UTF-8")
        env.pop("ZEMTSR", None)
        env.update(env_extra)
        if terminal:  # standard input and output on a pseudo-terminal
            master, slave = os.openpty()
            try:
                r = subprocess.run(argv, cwd=self.dir, env=env, stdin=slave, stdout=slave,
                                   stderr=subprocess.PIPE, timeout=30)
            finally:
                os.close(slave)
                os.close(master)
        else:
            r = subprocess.run(argv, cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=30)
        return r.returncode, r.stderr.decode()

    def test_messages(self):
        cases = [
            # (what, command line, environment, ZEM.CFG, on a terminal, exit code,
            #  first line of standard error)
            ("the dictionary named by ZEM.CFG", [ZEM, "Haus"], {},
             NASTY.encode() + b"\r\n", False, 2,
             "zem: Wörterbuch %s: Datei nicht gefunden." % SHOWN),
            ("the dictionary named with -d", [ZEM, "-d", "x" + NASTY, "Haus"], {}, None,
             False, 2, "zem: Wörterbuch x%s: Datei nicht gefunden." % SHOWN),
            ("the folders searched for ZEM.CFG", [ZEM, "Haus"],
             {"XDG_CONFIG_HOME": "/x" + NASTY}, None, False, 2,
             "zem: Die Datei ZEM.CFG wurde nicht gefunden (gesucht in ./, /x%s/zem/" % SHOWN),
            ("a value of -n", [ZEM, "-n", NASTY, "Haus"], {}, None, False, 2,
             'zem: -n braucht eine positive Zahl, nicht "%s".' % SHOWN),
            ("$TERM", [ZEM], {"TERM": NASTY}, None, True, 2,
             'zem: Das Terminal "%s" ist unbekannt.' % SHOWN),
            ("no terminal", [ZEM], {}, None, False, 2,
             "zem: Ein- und Ausgabe müssen ein Terminal sein."),
        ]
        if os.path.isfile(ZEMTSR):
            cases += [
                ("$ZEMTSR_KEY", [ZEMTSR, "true"], {"ZEMTSR_KEY": NASTY}, None, False, 2,
                 "zemtsr: unbekannte Taste " + SHOWN),
                ("--key", [ZEMTSR, "--key", "C-" + NASTY, "true"], {}, None, False, 2,
                 "zemtsr: unbekannte Taste C-" + SHOWN),
                ("an option", [ZEMTSR, "--" + NASTY], {}, None, False, 2,
                 "zemtsr: unbekannte Option --" + SHOWN),
            ]
        for what, argv, env, cfg, terminal, code, first in cases:
            with self.subTest(what):
                rc, err = self.run_program(argv, env, cfg, terminal)
                self.assertEqual(rc, code, err)
                self.assertTrue(err.split("\n")[0].startswith(first), err)
                self.assertNotIn("\x1b", err)
                self.assertNotIn("\x07", err)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
