#!/usr/bin/python3
"""cmake --install --strip into a temporary prefix: the files land where the
man page says, the programs are stripped, and the installed zem, started
from an empty directory, finds its configuration and dictionary with
XDG_CONFIG_HOME unset and set; the man page renders cleanly with man -l; the
bash completion, loaded in bash, completes options and head words.

    test_install.py BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build"
INSTALLED = ["bin/zem", "share/zem/ZEM.CFG", "share/zem/ZEM.DIC", "share/zem/syshelp.Hlp",
             "share/zem/HANDBUCH.TXT", "share/man/man1/zem.1.gz", "share/doc/zem/copyright",
             "share/bash-completion/completions/zem", "bin/dictconv",
             "share/man/man1/dictconv.1.gz"]
# The terminal pop-up program, where the build made it.
if os.path.isfile(os.path.join(BUILD, "host", "zemtsr")):
    INSTALLED += ["bin/zemtsr", "share/man/man1/zemtsr.1.gz",
                  "share/bash-completion/completions/zemtsr"]
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"
MAN_SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "EXIT STATUS",
                "EXAMPLES", "SEE ALSO"]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def sample_entry(dictionary):
    """A line from the middle of a dictionary (CP437), as zem prints it."""
    with open(dictionary, "rb") as f:
        lines = f.read().split(b"\r\n")
    return lines[len(lines) // 2].decode("cp437")


class Installed(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="zem-install-")
        cls.prefix = os.path.join(cls.tmp, "prefix")
        r = subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix, "--strip"],
                           capture_output=True, text=True)
        if r.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + r.stdout + r.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def zem(self, args, env_extra, cwd):
        env = {k: v for k, v in os.environ.items() if k != "XDG_CONFIG_HOME"}
        env["HOME"] = os.path.join(self.tmp, "home")
        env.update(env_extra)
        return subprocess.run([os.path.join(self.prefix, "bin/zem")] + args, cwd=cwd, env=env,
                              capture_output=True, stdin=subprocess.DEVNULL, timeout=60)

    def empty_dir(self, name):
        d = os.path.join(self.tmp, name)
        os.makedirs(d, exist_ok=True)
        self.assertEqual(os.listdir(d), [])
        return d

    def test_files(self):
        for rel in INSTALLED:
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, rel)), rel)
        for program in [f for f in INSTALLED if f.startswith("bin/")]:
            path = os.path.join(self.prefix, program)
            self.assertTrue(os.access(path, os.X_OK))
            sections = subprocess.run(["readelf", "-SW", path], capture_output=True,
                                      text=True, check=True).stdout
            for section in (".symtab", ".comment"):
                self.assertNotIn(section, sections, program + " is not stripped")
        with open(os.path.join(self.prefix, "share/zem/ZEM.CFG"), "rb") as f:
            self.assertEqual(f.read(), b"ZEM.DIC\r\n")
        # the full converted list when trans-de-en was there at build time
        with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
            cache = f.read()
        full = any(l.startswith("ZEM_TRANS_DE_EN:") and os.path.isfile(l.split("=", 1)[1])
                   for l in cache.splitlines())
        size = os.path.getsize(os.path.join(self.prefix, "share/zem/ZEM.DIC"))
        self.assertEqual(size > 10_000_000, full, size)

    def test_found_from_an_empty_directory(self):
        cwd = self.empty_dir("work")
        entry = sample_entry(os.path.join(self.prefix, "share/zem/ZEM.DIC"))
        xdg = os.path.join(self.tmp, "xdg")
        own = os.path.join(self.tmp, "home/.config/zem")
        cases = [
            # (what, environment, configuration written, word, first line)
            ("XDG_CONFIG_HOME unset, no ~/.config/zem: the installed data", {}, None,
             "Haus", "house=Haus/"),
            ("the installed dictionary itself", {}, None, entry, entry),
            ("XDG_CONFIG_HOME set, without zem/: the installed data",
             {"XDG_CONFIG_HOME": xdg}, None, "Haus", "house=Haus/"),
            ("XDG_CONFIG_HOME/zem/ZEM.CFG, its dictionary beside it",
             {"XDG_CONFIG_HOME": xdg}, xdg + "/zem", "Katze", "cat=Katze/"),
            ("~/.config/zem/ZEM.CFG when XDG_CONFIG_HOME is unset",
             {}, own, "Katze", "cat=Katze/"),
        ]
        for what, env, cfg_dir, word, first in cases:
            with self.subTest(what):
                shutil.rmtree(xdg, ignore_errors=True)
                shutil.rmtree(own, ignore_errors=True)
                if cfg_dir:
                    write(os.path.join(cfg_dir, "ZEM.CFG"), b"mine.dic\r\n")
                    write(os.path.join(cfg_dir, "mine.dic"), b"cat=Katze/\r\n")
                r = self.zem(["--exact", word], env, cwd)
                self.assertEqual(r.returncode, 0, r.stderr)
                out = r.stdout.decode().split("\n")
                if word == entry:  # a longer line may hold it too
                    self.assertIn(first, out)
                else:  # the labels and forms of the entry may follow it
                    self.assertIn(out[0].split(" ")[0], first, out[0])
                self.assertEqual(os.listdir(cwd), [], "nothing written into the directory")

    def test_screen_from_an_empty_directory(self):
        """The interactive screen of the installed zem, in tmux: it finds the
        installed ZEM.CFG and the dictionary beside it."""
        if not shutil.which("tmux"):
            self.skipTest("tmux not installed")
        cwd = self.empty_dir("screen")
        env = {k: v for k, v in os.environ.items() if k not in ("XDG_CONFIG_HOME", "TMUX")}
        env.update(HOME=self.empty_dir("screen-home"), LANG="C.UTF-8", LC_ALL="C.UTF-8")
        tmux = ["tmux", "-S", os.path.join(self.tmp, "tmux.sock"), "-f", "/dev/null"]

        def run_tmux(*args):
            return subprocess.run(tmux + list(args), env=env, capture_output=True, text=True,
                                  timeout=20).stdout

        def wait_for(text):
            deadline = time.time() + 10
            while time.time() < deadline:
                screen = run_tmux("capture-pane", "-p", "-t", "zem")
                if text in screen:
                    return screen
                time.sleep(0.05)
            self.fail("%r not on the screen:\n%s" % (text, screen))

        program = os.path.join(self.prefix, "bin/zem")
        run_tmux("new-session", "-d", "-s", "zem", "-x", "80", "-y", "25", "-c", cwd,
                 "%s; sleep 30" % program)
        self.addCleanup(run_tmux, "kill-server")
        wait_for(" Suchwort : ")
        run_tmux("send-keys", "-t", "zem", "-l", "Haus/")
        run_tmux("send-keys", "-t", "zem", "Enter")
        # a key turns each full window of hits; the first holds the basic entry
        first = wait_for("house=Haus/")
        deadline = time.time() + 20
        while time.time() < deadline:
            screen = run_tmux("capture-pane", "-p", "-t", "zem")
            if "Nochmal suchen J/N ?" in screen:
                break
            if "<Taste drücken>" in screen:
                run_tmux("send-keys", "-t", "zem", "Enter")
            time.sleep(0.2)
        screen = first + wait_for("Nochmal suchen J/N ?")
        self.assertIn("house=Haus/", screen)
        self.assertIn("Begriffe wurden durchsucht.", screen)
        run_tmux("send-keys", "-t", "zem", "n")
        self.assertEqual(os.listdir(cwd), [])

    def man(self, name):
        page = os.path.join(self.prefix, "share/man/man1", name)
        r = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                           env=dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat",
                                    LANG="C.UTF-8"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr, "", "warnings from man -l " + name)
        self.assertNotIn("@PROJECT_VERSION@", r.stdout)
        return r

    def test_man_page_renders_cleanly(self):
        for rel in INSTALLED:
            if rel.startswith("share/man/man1/") and rel != "share/man/man1/zem.1.gz":
                self.man(os.path.basename(rel))
        r = self.man("zem.1.gz")
        headings = [l for l in r.stdout.splitlines() if l and not l[0].isspace()]
        for section in MAN_SECTIONS:
            self.assertIn(section, headings)
        text = " ".join(r.stdout.split())
        for must in ("--exact", "--eng", "-n N", "--color", "XDG_CONFIG_HOME", "reset",
                     "=Wort/", "word=", "ZEM.CFG"):
            self.assertIn(must, text)

    def test_bash_completion(self):
        """The completion as bash loads it on first use (with bash-completion
        when it is there): options, option values, head words of the
        installed dictionary and of one named with -d, and zemtsr's key
        names and program."""
        d = self.empty_dir("completion")
        write(os.path.join(d, "mine.dic"), b"cat=Katze/\r\ncatch=fangen\r\nGr\x94\xe1e=size\r\n"
              b"dog=Hund/\r\n")
        write(os.path.join(d, "cfg/zem/ZEM.CFG"), b"mine.dic\r\n")
        os.rename(os.path.join(d, "mine.dic"), os.path.join(d, "cfg/zem/mine.dic"))
        cases = [
            # (what, environment, words of the command line, expected completions)
            ("an option", {}, ["zem", "--ex"], ["--exact"]),
            # bash splits at "=": --color = a
            ("--color's values", {}, ["zem", "--color", "=", "a"], ["always", "auto"]),
            ("--color's values, unsplit", {}, ["zem", "--color=a"], ["always", "auto"]),
            ("all of --color's values", {}, ["zem", "--color", "="], ["always", "auto", "never"]),
            ("head words of the installed list (its size varies)", {}, ["zem", "hous"],
             None),
            ("head words of the configuration's list", {"XDG_CONFIG_HOME": d + "/cfg"},
             ["zem", "ca"], ["cat", "catch"]),
            ("CP437 turned into UTF-8", {"XDG_CONFIG_HOME": d + "/cfg"}, ["zem", "Gr"],
             ["Größe"]),
            ("of the list named with -d", {}, ["zem", "-d", d + "/cfg/zem/mine.dic", "d"],
             ["dog"]),
            ("of the list named with --dictionary=", {},
             ["zem", "--dictionary", "=", d + "/cfg/zem/mine.dic", "c"], ["cat", "catch"]),
            ("no head word after --", {}, ["zem", "--", "--ex"], []),
        ]
        if "bin/zemtsr" in INSTALLED:
            cases += [("zemtsr's key names", {}, ["zemtsr", "--key", "F1"],
                       ["F1", "F10", "F11", "F12"]),
                      ("zemtsr's key names after =", {}, ["zemtsr", "--key", "=", "M"], ["M-z"]),
                      ("zemtsr's options", {}, ["zemtsr", "--q"], ["--quiet"]),
                      ("zemtsr's program", {}, ["zemtsr", "--key", "F2", "zemt"], ["zemtsr"]),
                      ("zemtsr's program after --key=", {},
                       ["zemtsr", "--key", "=", "F2", "zemt"], ["zemtsr"])]
        for what, env_extra, words, expected in cases:
            with self.subTest(what):
                script = "\n".join([
                    "[ -r %s ] && . %s" % (BASH_COMPLETION, BASH_COMPLETION),
                    ". %s/share/bash-completion/completions/%s" % (self.prefix, words[0]),
                    "COMP_WORDS=(%s)" % " ".join("'%s'" % w for w in words),
                    "COMP_CWORD=%d" % (len(words) - 1),
                    "COMP_LINE='%s'; COMP_POINT=${#COMP_LINE}" % " ".join(words),
                    "$(complete -p %s | sed 's/.*-F \\([^ ]*\\).*/\\1/') %s '%s' '%s'" % (
                        words[0], words[0], words[-1], words[-2]),
                    "printf '%s\\n' \"${COMPREPLY[@]}\""])
                env = {"HOME": os.path.join(self.tmp, "home"), "LANG": "C.UTF-8",
                       "PATH": os.path.join(self.prefix, "bin") + ":/usr/bin:/bin"}
                env.update(env_extra)
                r = subprocess.run(["bash", "--norc", "--noprofile", "-c", script], cwd=d,
                                   env=env, capture_output=True, timeout=30)
                self.assertEqual(r.stderr, b"")
                got = sorted(set(r.stdout.decode().split("\n")) - {""})
                if expected is None:
                    self.assertIn("house", got)
                    self.assertTrue(all(w.startswith("hous") for w in got), got)
                else:
                    self.assertEqual(got, expected)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
