#!/usr/bin/python3
"""zemtsr on a terminal, end to end: zemtsr runs child programs inside a
private tmux server; keys go in with send-keys, the screen comes back with
capture-pane -e. Every run is wrapped in the shell line of test_terminal.py,
which reports the exit code and whether `stty -g` is the same afterwards.

    test_zemtsr_terminal.py --zemtsr build/host/zemtsr
        --child build/tests/terminal/vtchild [-k PATTERN] [-v]

Exit code 0 when all tests pass, 1 otherwise, 77 when tmux is missing.
"""
import argparse
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import zem_expect as E  # noqa: E402
from test_terminal import Tmux  # noqa: E402

ZEMTSR = CHILD = None
TIMEOUT = 15.0
END = re.compile(r"END rc=(\d+) stty=(\w+)")
TITLE = " [ ZEM TSR 5.0a ] "
PROMPT = " Suchwort : "
QUESTION = re.escape(E.QUESTION.strip())
INSTALLED = ["╔" + 52 * "═" + "╗",
             "║  Das ZEM TSR Wörterbuch ist schon installiert !!   ║",
             "╚" + 52 * "═" + "╝"]


SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def apply_sgr(state, params):
    p = [x for x in params.split(";")] if params else ["0"]
    i = 0
    while i < len(p):
        n = int(p[i].split(":")[0] or 0)
        if n == 0:
            state.clear()
        elif n in (38, 48):
            key = "fg" if n == 38 else "bg"
            if p[i + 1] == "5":
                state[key], i = "256:" + p[i + 2], i + 2
            else:
                state[key], i = "rgb:" + ",".join(p[i + 2:i + 5]), i + 4
        elif 30 <= n <= 37 or 90 <= n <= 97:
            state["fg"] = n
        elif 40 <= n <= 47 or 100 <= n <= 107:
            state["bg"] = n
        elif n == 39:
            state.pop("fg", None)
        elif n == 49:
            state.pop("bg", None)
        elif n in (22, 23, 24, 25, 27, 28, 29):
            for k in {22: (1, 2), 23: (3,), 24: (4, 21), 25: (5,), 27: (7,),
                      28: (8,), 29: (9,)}[n]:
                state.pop(k, None)
        else:
            state[n] = p[i]
        i += 1


def cells(capture):
    """capture-pane -e as rows of (character, attributes): the same screen
    however the terminal chose to spell its escape sequences. Blanks at the
    end of a row are dropped, as capture-pane drops them where no cell
    follows."""
    rows, state = [], {}
    for line in capture.split("\n"):
        row, i = [], 0
        while i < len(line):
            m = SGR.match(line, i)
            if m:
                apply_sgr(state, m.group(1))
                i = m.end()
                continue
            row.append((line[i], tuple(sorted(state.items(), key=str))))
            i += 1
        while row and row[-1][0] == " ":
            row.pop()
        rows.append(row)
    while rows and not rows[-1]:
        rows.pop()
    return rows


class Run:
    """zemtsr with one command, in its own tmux session and folder."""
    count = 0

    def __init__(self, case, command, width=80, height=25, key=None,
                 env=None, cfg=True, linger=False):
        Run.count += 1
        self.case, self.tmux = case, case.tmux
        self.name = "tsr%d" % Run.count
        self.dir = os.path.join(case.workdir, self.name)
        os.makedirs(self.dir)
        for f in ("ZEM.CFG", "ZEM.DIC", "syshelp.Hlp")[0 if cfg else 1:]:
            shutil.copy(os.path.join(E.DATA_DIR, f), self.dir)
        args = [ZEMTSR] + (["--key", key] if key else []) + command
        line = " ".join(shlex.quote(a) for a in args)
        # Only this folder's ZEM.CFG counts.
        prefix = "env PS1='$ ' ENV= XDG_CONFIG_HOME=%s/none " % self.dir
        for k, v in (env or {}).items():
            prefix += "%s=%s " % (k, shlex.quote(v))
        script = self.path("run.sh")
        with open(script, "w") as f:
            if linger:  # the pane stays after zemtsr, with its exit code
                f.write('#!/bin/sh\nb=$(stty -g)\n%s%s\nrc=$?\n'
                        '[ "$b" = "$(stty -g)" ] && s=same || s=changed\n'
                        'echo rc=$rc stty=$s\nsleep 30\n' % (prefix, line))
            else:
                f.write("#!/bin/sh\nexec %s%s\n" % (prefix, line))
        os.chmod(script, 0o755)
        self.tmux.start(self.name, script, width, height, self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def capture(self, history=False):
        return self.tmux.screen(self.name, escapes=True, history=history)

    def text(self):
        return self.tmux.screen(self.name)

    def keys(self, *keys):
        for k in keys:
            self.tmux.keys(self.name, k)

    def wait(self, pattern, what, timeout=TIMEOUT, history=False):
        m, text = self.tmux.wait_for(self.name, pattern, timeout, history)
        if not m:
            self.case.fail("no %s on the screen:\n%s" % (what, text))
        return m, text

    def wait_gone(self, needle, what):
        deadline = time.time() + TIMEOUT
        while needle in self.text():
            if time.time() > deadline:
                self.case.fail("%s stays:\n%s" % (what, self.text()))
            time.sleep(0.02)

    def stable(self):
        """The screen once it has stopped changing."""
        last = self.capture()
        while True:
            time.sleep(0.15)
            now = self.capture()
            if now == last:
                return now
            last = now

    def popup_search(self, word="house"):
        """Hot key, a search, N: back to the child."""
        self.keys("M-Tab")
        self.wait(re.escape(PROMPT), "pop-up prompt")
        self.keys("-l:" + word, "Enter")
        self.wait(QUESTION, "question to search again")
        self.keys("n")
        self.wait_gone(TITLE, "the pop-up")

    def wait_end(self):
        # tmux's note on the ended pane may push the line into the history.
        m, text = self.wait(END.pattern, "end of zemtsr", history=True)
        return int(m.group(1)), m.group(2), text

    def size(self, width, height):
        self.tmux("resize-window", "-t", self.name, "-x", str(width),
                  "-y", str(height))


class ZemtsrCase(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.workdir = tempfile.mkdtemp(prefix="zemtsr-")
        cls.tmux = Tmux(cls.workdir, "tmux-256color")
        with open(os.path.join(cls.workdir, "long.txt"), "w") as f:
            for i in range(1, 301):
                f.write("line %03d of a long file\n" % i)

    @classmethod
    def tearDownClass(cls):
        cls.tmux.kill()
        shutil.rmtree(cls.workdir, ignore_errors=True)

    def zemtsr_and_child(self, r):
        """The pids of zemtsr (the pane's process or its child) and of the
        program zemtsr runs."""
        def children(pid):
            return [int(p) for p in subprocess.run(
                ["pgrep", "-P", str(pid)], text=True,
                capture_output=True).stdout.split()]
        top = int(self.tmux("display", "-p", "-t", r.name, "#{pane_pid}"))
        pid = top
        def name(pid):
            argv0 = open("/proc/%d/cmdline" % pid).read().split("\0")[0]
            return os.path.basename(argv0)
        while name(pid) != "zemtsr":
            pid = children(pid)[0]
        return pid, children(pid)[0]

    def read_log(self, run):
        with open(run.path("keys.log"), "rb") as f:
            return f.read()


class ChildPrograms(ZemtsrCase):
    """Pop up, search, N over each child: its screen comes back as it was,
    it gets none of the pop-up's keys, its exit status comes back and the
    terminal's modes are as before."""

    def test_shell_at_its_prompt(self):
        r = Run(self, ["sh"])
        r.wait(r"(?m)^\$", "shell prompt")
        r.keys("-l:printf '\\033[1;31mred\\033[0m plain\\n'", "Enter")
        r.wait(r"red plain\n\$", "the printf")
        before = r.stable()
        r.popup_search()
        self.assertEqual(r.stable(), before)
        r.keys("-l:echo after", "Enter")
        r.wait(r"\nafter\n", "typing after the pop-up")
        # Ctrl+C reaches the foreground job through the pseudo-terminal.
        r.keys("-l:sleep 30; echo slept", "Enter")
        time.sleep(0.3)
        r.keys("C-c")
        r.wait(r"\^C\n\$", "the interrupted sleep", timeout=5)
        self.assertNotIn("\nslept", r.text())
        r.keys("-l:exit 7", "Enter")
        self.assertEqual(r.wait_end()[:2], (7, "same"))

    def test_less_on_the_alternate_screen(self):
        r = Run(self, ["less", os.path.join(self.workdir, "long.txt")])
        r.wait(r"line 001", "less")
        r.keys("Space")
        r.wait(r"line 030", "the next page")
        before = r.stable()
        r.popup_search()
        self.assertEqual(r.stable(), before)
        r.keys("Space")
        r.wait(r"line 055", "less paging on")
        r.keys("q")
        code, stty, text = r.wait_end()
        self.assertEqual((code, stty), (0, "same"))
        self.assertNotIn("line 0", text)  # the normal screen is back

    def test_child_switching_screens_while_popped_up(self):
        # less starts while the pop-up is up: afterwards its screen shows,
        # and when it ends the shell's screen is there without the pop-up.
        r = Run(self, ["sh"])
        r.wait(r"(?m)^\$", "shell prompt")
        r.keys("-l:echo shell screen; sleep 1; less %s"
               % os.path.join(self.workdir, "long.txt"), "Enter")
        r.wait(r"shell screen\n", "the echo")
        r.keys("M-Tab")
        r.wait(re.escape(PROMPT), "pop-up prompt")
        time.sleep(1.5)
        r.keys("-l:house", "Enter")
        r.wait(QUESTION, "question")
        r.keys("n")
        r.wait(r"line 001", "less after the pop-up")
        self.assertNotIn(TITLE, r.text())
        r.keys("q")
        m, text = r.wait(r"shell screen\n\$", "the shell's screen again")
        self.assertNotIn("═", text)
        r.keys("-l:exit", "Enter")
        self.assertEqual(r.wait_end()[:2], (0, "same"))

    def test_ticking_program_loses_no_line(self):
        # The same program twice, once with a pop-up in the middle: the
        # screens and the histories are the same once both have finished.
        plain = Run(self, [CHILD, "tick", "40"])
        popped = Run(self, [CHILD, "tick", "40"])
        popped.wait(r"tick 0005", "ticking")
        popped.keys("M-Tab")
        popped.wait(re.escape(PROMPT), "pop-up prompt")
        popped.keys("-l:house", "Enter")
        popped.wait(QUESTION, "question")
        time.sleep(1.5)  # lines scroll off the top meanwhile
        popped.keys("n")
        for r in (plain, popped):
            self.assertEqual(r.wait_end()[:2], (0, "same"))
        self.assertIn("tick 0040", popped.text())
        self.assertEqual(cells(popped.capture(history=True)),
                         cells(plain.capture(history=True)))

    def test_each_mode_is_switched_once_each_way(self):
        # The pop-up switches the child's modes off once and the redraw
        # back on once (reverse screen too, which is not inverted twice);
        # the redraw after a resize leaves them alone.
        r = Run(self, ["sh"])
        r.wait(r"(?m)^\$", "shell prompt")
        r.keys("-l:printf '\\033[?5h\\033[?1h\\033=\\033[?1000hmodes\\n'", "Enter")
        r.wait(r"\nmodes\n\$", "the printf")
        log = r.path("out.log")
        self.tmux("pipe-pane", "-t", r.name, "-o", "cat > %s" % shlex.quote(log))
        r.popup_search()
        r.size(90, 25)
        r.wait(r"\nmodes\n\$", "the screen after the resize")
        r.stable()
        self.tmux("pipe-pane", "-t", r.name)
        with open(log, "rb") as f:
            sent = f.read()
        for on, off in ((b"\033[?5h", b"\033[?5l"), (b"\033[?1h", b"\033[?1l"),
                        (b"\033[?1000h", b"\033[?1000l"), (b"\033=", b"\033>")):
            self.assertEqual((sent.count(on), sent.count(off)), (1, 1), on)
        r.keys("-l:exit", "Enter")
        self.assertEqual(r.wait_end()[:2], (0, "same"))

    def test_key_echo_sees_no_hot_key_nor_popup_keys(self):
        r = Run(self, [CHILD, "keys", "keys.log"])
        r.wait(r"size 80x25", "key echo")
        r.keys("-l:ab")
        r.wait(r"got( 61)? 62", "the keys before")
        before = r.stable()
        r.keys("M-Tab")
        r.wait(re.escape(PROMPT), "pop-up prompt")
        r.keys("-l:Haus", "F3", "Escape", "-l:house", "Enter")
        r.wait(QUESTION, "question")
        r.keys("j")
        r.wait(re.escape(PROMPT), "prompt again")
        r.keys("Enter")
        r.wait(QUESTION, "question")
        r.keys("n")
        r.wait_gone(TITLE, "the pop-up")
        self.assertEqual(r.stable(), before)
        r.keys("-l:cd", "Escape", "C-d")
        self.assertEqual(r.wait_end()[:2], (3, "same"))
        self.assertEqual(self.read_log(r), b"abcd\x1b\x04")


class HostileOutput(ZemtsrCase):
    """Output that takes a terminal emulator library down, with the window
    resized in between: it reaches the terminal, zemtsr lives on, the
    pop-up comes and goes and gives the screen back as the terminal showed
    it, and the terminal's settings are as before at the end."""

    CASES = [
        # (printed before the shell starts, then steps: text to print or a
        # new size)
        ("\\033[bREP", []),
        ("", ["\\033[0;1;3;4;5;7;9;38;2;1;2;3;48;2;4;5;6mX\\033[0m"]),
        ("", ["\\033[?7;7;7;7;7;7;7;7;7;7;7;7;7;7;7;7;7;7h",
              "\\033[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1H\\033[2J",
              "\\033[38:2::1:2:3;48:2::4:5:6;4:3;1;2;3;4;5;7;8;9;21;53;1;1mX"
              "\\033[0m"]),
        ("", ["\\033[4h\\033[9;1H\\0337", (100, 5), "\\0338X\\033[4l",
              (100, 30)]),
        ("", ["\\033#8\\220\\033[4h", (10, 5), (100, 30),
              "\\033#8\\220\\033[4h\\033[4l\\033[H\\033[2J"]),
        ("", ["K>\\033[4h\\033[9H\\033[b\\0338\\033", (10, 5), (100, 30),
              "K>\\033[4h\\033[9H\\033[b\\0338\\033[4l"]),
        # Bytes that are no UTF-8, kept on the screen ("keep"): the terminal
        # shows them after the pop-up as it did before (tmux leaves them
        # out, or joins them across an escape sequence). Latin-1, lone
        # continuation bytes, sequences cut by an escape sequence or a
        # control, overlong forms, C0, C1, F5-FF, a surrogate, amid UTF-8
        # and wide characters.
        ("Stra\\337e", ["a\\200\\201b\\277c \\344\\270\\255\\200\\344\\270\\255x"
                         "\\342\\303\\244 \\303\\244\\374",
                         "x\\342\\202\\033[31mX\\033[0m y\\360\\237\\033[1mB\\033[0m "
                         "e\\342\\033[4m\\202\\254\\033[0m",
                         "o\\300\\257|\\340\\200\\257|\\360\\200\\200\\257|\\301\\277|"
                         "\\300\\301\\365\\377|\\355\\240\\200|\\357\\277\\276|",
                         "\\342\\r\\033[1C\\202\\254", "c\\302b\\033[D\\205."], "keep"),
        # Reverse screen: not inverted a second time by the redraw.
        ("", ["\\033[?5hreverse \\033[7mnormal\\033[27m"], "keep"),
    ]

    def test_hostile_output_passes_and_zemtsr_lives(self):
        for first, steps, *keep in self.CASES:
            with self.subTest(first=first, steps=steps):
                r = Run(self, ["sh", "-c", "printf '%s'; echo ' ALIVE'; exec sh"
                               % first], width=100, height=30)
                r.wait(r"ALIVE\n\$", "the child's first output")
                for n, step in enumerate(steps):
                    if isinstance(step, tuple):
                        # On once the child's terminal has the size too
                        # (tmux passes quick resizes on late).
                        r.size(*step)
                        for _ in range(30):
                            r.keys("-l:clear; stty size", "Enter")
                            m, _ = self.tmux.wait_for(
                                r.name, r"(?:^|\n)%d %d\n" % (step[1], step[0]),
                                timeout=1)
                            if m:
                                break
                        self.assertTrue(m, "the child never got the size")
                        continue
                    # CAN ends a sequence left open; the marker is counted
                    # by the shell, so that only its output matches.
                    r.keys("-l:printf '%s\\030'; echo; echo ALIVE$((%d+100))"
                           % (step, n), "Enter")
                    r.wait(r"ALIVE%d" % (n + 100), "the output")
                r.keys("-l:%secho before" % ("" if keep else "clear; "), "Enter")
                r.wait(r"(?m)^before\n\$", "the screen before")
                before = r.stable()
                r.popup_search()
                if keep:  # the same cells, however tmux spells them
                    self.assertEqual(cells(r.stable()), cells(before))
                else:
                    self.assertEqual(r.stable(), before)
                r.keys("-l:exit 0", "Enter")
                self.assertEqual(r.wait_end()[:2], (0, "same"))


class PopupKeys(ZemtsrCase):
    """What is typed or pasted into the pop-up reaches its field as the
    characters they are; a paste never acts as keys."""

    def test_typed_and_pasted_characters_reach_the_field(self):
        for typed, pasted, field in (("Straße", None, "Straße"),
                                     ("äöüß", None, "äöüß"),
                                     ("a♪◘←b", None, "a♪◘←b"),
                                     (None, "Haus\nn\n", "Hausn"),
                                     (None, "Größe\r\n", "Größe")):
            with self.subTest(typed=typed, pasted=pasted):
                r = Run(self, [CHILD, "keys", "keys.log"])
                r.wait(r"size 80x25", "key echo")
                r.keys("M-Tab")
                r.wait(re.escape(PROMPT), "pop-up prompt")
                if typed:
                    r.keys("-l:" + typed)
                else:
                    self.tmux("set-buffer", "-b", "p", pasted)
                    self.tmux("paste-buffer", "-p", "-b", "p", "-t", r.name)
                r.wait(re.escape(PROMPT + " " + field + " "), "the field")
                self.assertNotRegex(r.text(), QUESTION)  # no search ran
                r.keys("C-y", "-l:house", "Enter")
                r.wait(QUESTION, "question")
                r.keys("n")
                r.wait_gone(TITLE, "the pop-up")
                r.keys("C-d")
                r.wait_end()
                self.assertEqual(self.read_log(r), b"\x04")


class Sizes(ZemtsrCase):

    def test_centred_on_a_larger_terminal(self):
        # 100 x 30: ten columns and two rows of the child's screen on either
        # side of the pop-up stay visible.
        r = Run(self, [CHILD, "keys", "keys.log"], width=100, height=30)
        r.wait(r"size 100x30", "key echo")
        r.keys("M-Tab")
        r.wait(re.escape(PROMPT), "pop-up prompt")
        rows = r.text().split("\n")
        self.assertEqual(rows[0], "keys ready", r.text())
        self.assertEqual(rows[2][10:12], "╔═", r.text())
        self.assertEqual(rows[2][89], "╗", r.text())
        self.assertEqual(rows[3][13:25], PROMPT, r.text())
        self.assertIn("ZEM Online", rows[26])
        self.assertEqual("".join(rows[27:]), "")
        r.keys("-l:house", "Enter")
        r.wait(QUESTION, "question")
        r.keys("n")
        r.wait_gone(TITLE, "the pop-up")
        r.keys("C-d")
        self.assertEqual(r.wait_end()[:2], (3, "same"))
        self.assertEqual(self.read_log(r), b"\x04")

    def test_resize_while_running_and_while_popped_up(self):
        r = Run(self, [CHILD, "keys", "keys.log"], width=100, height=30)
        r.wait(r"size 100x30", "key echo")
        r.size(90, 28)
        r.wait(r"size 90x28", "the child told of the new size")
        r.keys("M-Tab")
        r.wait(re.escape(PROMPT), "pop-up prompt")
        r.size(110, 32)
        # The pop-up stands centred on the new size.
        m, text = r.wait(r"\n {15}╔═", "the pop-up centred anew")
        r.keys("Escape", "-l:house", "Enter")
        r.wait(QUESTION, "question")
        r.keys("n")
        r.wait_gone(TITLE, "the pop-up")
        text = r.text()
        self.assertIn("size 110x32", text)  # told while the pop-up was up
        self.assertNotIn("═", text)
        self.assertEqual(max(len(l) for l in text.split("\n")) <= 110, True)
        r.keys("-l:x")
        r.wait(r"got 78", "keys after the pop-up")
        r.keys("C-d")
        self.assertEqual(r.wait_end()[:2], (3, "same"))
        self.assertEqual(self.read_log(r), b"x\x04")

    def test_rows_survive_a_resize_storm(self):
        r = Run(self, ["sh"], width=100, height=30)
        r.wait(r"(?m)^\$", "shell prompt")
        r.keys("-l:clear; for i in $(seq 1 28); do echo row $i; done", "Enter")
        r.wait(r"row 28\n\$", "the rows")
        for width, height in ((60, 10), (40, 5), (100, 3), (80, 12), (30, 7),
                              (100, 30)):
            r.size(width, height)
        # Until the child's terminal has the last size too (tmux passes
        # quick resizes on late), looked at from outside, so that nothing
        # is printed.
        _, child = self.zemtsr_and_child(r)
        tty = os.readlink("/proc/%d/fd/0" % child)
        deadline = time.time() + TIMEOUT
        while subprocess.run(["stty", "-F", tty, "size"], text=True,
                             capture_output=True).stdout.split() != ["30", "100"]:
            self.assertLess(time.time(), deadline, "the child never got the size")
            time.sleep(0.05)
        text = r.stable() and r.text()
        for i in range(1, 29):
            self.assertIn("row %d\n" % i, text)
        r.keys("-l:exit", "Enter")
        self.assertEqual(r.wait_end()[:2], (0, "same"))

    def test_too_small_terminal_gets_a_message(self):
        r = Run(self, [CHILD, "keys", "keys.log"], width=70, height=20)
        r.wait(r"size 70x20", "key echo")
        before = r.stable()
        r.keys("M-Tab")
        r.wait(r"mindestens 80x25 Zeichen", "the message")
        self.assertNotIn(PROMPT, r.text())
        r.keys("Space")  # the message goes
        r.wait_gone("mindestens", "the message")
        self.assertEqual(r.stable(), before)
        r.keys("C-d")
        r.wait_end()
        self.assertEqual(self.read_log(r), b"\x04")


class StartAndEnd(ZemtsrCase):

    def test_start_line_names_the_key(self):
        # One line before the child's first output, with the key in use;
        # none with -q.
        for key, quiet, line in ((None, False, "Alt+Tab"), ("C-]", False, "Ctrl+]"),
                                 ("f12", False, "F12"), (None, True, None)):
            with self.subTest(key=key, quiet=quiet):
                r = Run(self, (["-q"] if quiet else []) +
                        ["sh", "-c", "echo child here"], key=key, linger=True)
                r.wait(r"rc=0", "the end of zemtsr")
                rows = r.text().split("\n")
                want = (["zemtsr: %s öffnet das Wörterbuch" % line] if line
                        else []) + ["child here", "rc=0 stty=same"]
                self.assertEqual(rows[:len(want)], want)

    def test_nested_copy_refuses(self):
        r = Run(self, ["sh"])
        r.wait(r"(?m)^\$", "shell prompt")
        r.keys("-l:%s; echo rc=$?" % shlex.quote(ZEMTSR), "Enter")
        m, text = r.wait(r"rc=(\d+)", "the refusal")
        self.assertEqual(m.group(1), "0")
        for line in INSTALLED:
            self.assertIn(line, text)
        r.keys("-l:exit", "Enter")
        r.wait_end()

    def test_other_hot_keys(self):
        # --key before ZEMTSR_KEY before the default; the keys that are not
        # the hot key now reach the child.
        for key, env, hot, other, other_bytes in (
                ("C-]", None, "C-]", "M-Tab", b"\x1b\t"),
                (None, {"ZEMTSR_KEY": "F12"}, "F12", "M-z", b"\x1bz"),
                ("M-z", {"ZEMTSR_KEY": "F12"}, "M-z", "F12", b"\x1b[24~")):
            with self.subTest(key=key, env=env):
                r = Run(self, [CHILD, "keys", "keys.log"], key=key, env=env)
                r.wait(r"size 80x25", "key echo")
                r.keys(other)
                r.wait(r"got 1b", "the other key at the child")
                r.keys(hot)
                r.wait(re.escape(PROMPT), "pop-up prompt")
                r.keys("-l:house", "Enter")
                r.wait(QUESTION, "question")
                r.keys("n")
                r.wait_gone(TITLE, "the pop-up")
                r.keys("C-d")
                r.wait_end()
                self.assertEqual(self.read_log(r), other_bytes + b"\x04")

    def test_signals_that_end_zemtsr_give_the_terminal_back(self):
        # Every catchable signal that ends zemtsr (those it hands to the
        # child are in test_signals_reach_the_child): the terminal's
        # settings as before, the child's modes off, the child gone.
        sigs = [signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGXFSZ,
                signal.SIGXCPU, signal.SIGVTALRM, signal.SIGPROF, signal.SIGSYS,
                signal.SIGTRAP, signal.SIGABRT, signal.SIGSEGV, signal.SIGRTMIN]
        sigs += [getattr(signal, n) for n in ("SIGSTKFLT", "SIGPWR")
                 if hasattr(signal, n)]
        child = ("printf '\\033[?1049h\\033[?1000h\\033[?1h\\033[?2004h"
                 "\\033[?25lmodes on\\n'; exec %s keys keys.log"
                 % shlex.quote(CHILD))
        runs = []
        for sig in sigs:
            r = Run(self, ["sh", "-c", child], linger=True)
            runs.append((sig, r))
        for sig, r in runs:
            r.wait(r"size 80x25", "key echo")
            zemtsr, _ = self.zemtsr_and_child(r)
            os.kill(zemtsr, sig)
        for sig, r in runs:
            with self.subTest(signal=sig):
                r.wait(r"rc=%d stty=same" % (128 + int(sig)), "the end of zemtsr")
                flags = self.tmux("display", "-p", "-t", r.name,
                                  "#{alternate_on} #{mouse_any_flag} "
                                  "#{keypad_cursor_flag} #{cursor_flag}").split()
                self.assertEqual(flags, ["0", "0", "0", "1"])

    def test_stopped_child_hears_the_signal(self):
        # SIGTERM or SIGINT to zemtsr, or Ctrl+C typed to a child on a
        # terminal that makes it a signal: the stopped child is continued
        # and hears it.
        for sig, typed in ((signal.SIGTERM, False), (signal.SIGINT, False),
                           (signal.SIGINT, True)):
            with self.subTest(sig=sig, typed=typed):
                if typed:
                    r = Run(self, ["sh", "-c", "echo sleeping; exec sleep 30"])
                    r.wait(r"sleeping", "the child")
                else:
                    r = Run(self, [CHILD, "keys", "keys.log"])
                    r.wait(r"size 80x25", "key echo")
                zemtsr, child = self.zemtsr_and_child(r)
                os.kill(child, signal.SIGSTOP)
                if typed:
                    # Once zemtsr has seen it stop.
                    deadline = time.time() + TIMEOUT
                    while open("/proc/%d/stat" % child).read().split()[2] != "T":
                        self.assertLess(time.time(), deadline)
                        time.sleep(0.02)
                    time.sleep(0.2)
                    r.keys("C-c")
                else:
                    os.kill(zemtsr, sig)
                self.assertEqual(r.wait_end()[:2], (128 + sig, "same"))

    def test_sequence_left_open_swallows_neither_popup_nor_end(self):
        # A string or control sequence the child begins and never ends:
        # the pop-up shows all the same, and so does what comes after
        # zemtsr.
        for opener in ("\\033Pqabc", "\\033]0;title", "\\033_apc", "\\033[1;"):
            with self.subTest(opener=opener):
                r = Run(self, ["sh", "-c", "printf 'open\\n%s'; read x; exit 5"
                               % opener], linger=True)
                r.wait(r"open\n", "the child's output")
                r.popup_search()
                r.keys("-l:x", "Enter")
                r.wait(r"rc=5 stty=same", "the end of zemtsr")

    def test_modes_the_child_left_on_go_off(self):
        r = Run(self, ["sh", "-c", "printf '\\033[?1049h\\033[?1000h"
                       "\\033[?1h\\033[?25lleft'; exit 4"], linger=True)
        r.wait(r"rc=4", "the end of zemtsr")
        flags = self.tmux("display", "-p", "-t", r.name,
                          "#{alternate_on} #{mouse_any_flag} "
                          "#{keypad_cursor_flag} #{cursor_flag}").split()
        self.assertEqual(flags, ["0", "0", "0", "1"])

    def test_child_that_closes_its_terminal_is_waited_for(self):
        # Its terminal is closed while the child still runs: zemtsr ends
        # with the child, with its exit code.
        r = Run(self, ["sh", "-c", "echo closing; exec </dev/null >/dev/null "
                       "2>&1; sleep 0.5; exit 5"], linger=True)
        r.wait(r"rc=5 stty=same", "the end of zemtsr")
        self.assertIn("closing", r.text())

    def test_bad_key_name(self):
        r = Run(self, ["true"], key="Hyper-x")
        code, stty, text = r.wait_end()
        self.assertEqual(code, 2)
        self.assertIn("Hyper-x", text)

    def test_signals_reach_the_child(self):
        # SIGTERM, SIGHUP and SIGINT to zemtsr go on to the child; zemtsr
        # ends with the child's status.
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(sig=sig):
                r = Run(self, [CHILD, "keys", "keys.log"])
                r.wait(r"size 80x25", "key echo")
                shell = self.tmux("display", "-p", "-t", r.name,
                                  "#{pane_pid}").strip()
                pid = subprocess.run(["pgrep", "-P", shell], text=True,
                                     capture_output=True).stdout.split()
                self.assertEqual(len(pid), 1)
                os.kill(int(pid[0]), sig)
                self.assertEqual(r.wait_end()[:2], (128 + sig, "same"))

    def test_terminal_gone_ends_zemtsr_and_child(self):
        # The pane goes (with and without the pop-up up): the child hears
        # the hang-up, and neither it nor zemtsr stays behind.
        for popped in (False, True):
            with self.subTest(popped=popped):
                r = Run(self, [CHILD, "keys", "keys.log"])
                r.wait(r"size 80x25", "key echo")
                shell = self.tmux("display", "-p", "-t", r.name,
                                  "#{pane_pid}").strip()
                zemtsr = subprocess.run(["pgrep", "-P", shell], text=True,
                                        capture_output=True).stdout.split()
                child = subprocess.run(["pgrep", "-P", zemtsr[0]], text=True,
                                       capture_output=True).stdout.split()
                if popped:
                    r.keys("M-Tab")
                    r.wait(re.escape(PROMPT), "pop-up prompt")
                self.tmux("kill-pane", "-t", r.name)
                deadline = time.time() + TIMEOUT
                def alive(pid):
                    try:  # gone between two looks counts as gone
                        with open("/proc/%s/stat" % pid) as f:
                            return f.read().split()[2] != "Z"
                    except OSError:
                        return False
                while any(alive(p) for p in zemtsr + child):
                    self.assertLess(time.time(), deadline, "still running")
                    time.sleep(0.05)

    def test_bracketed_paste_comes_back_after_the_popup(self):
        r = Run(self, [CHILD, "keys", "keys.log", "paste"])
        r.wait(r"size 80x25", "key echo")
        self.tmux("set-buffer", "-b", "p", "xy")
        r.keys("M-Tab")
        r.wait(re.escape(PROMPT), "pop-up prompt")
        self.tmux("paste-buffer", "-p", "-b", "p", "-t", r.name)
        r.wait(re.escape(PROMPT + " xy"), "the paste in the field")
        r.keys("Enter")
        r.wait(QUESTION, "question")
        r.keys("n")
        r.wait_gone(TITLE, "the pop-up")
        self.tmux("paste-buffer", "-p", "-b", "p", "-t", r.name)
        r.wait(r"got 1b 5b 32 30 30 7e 78 79", "the paste at the child")
        r.keys("C-d")
        r.wait_end()
        self.assertEqual(self.read_log(r), b"\x1b[200~xy\x1b[201~\x04")

    def test_hit_file_that_cannot_be_made_ends_the_lookup(self):
        # As on DOS, where the resident copy is removed: the box stays until
        # a key, the child's screen comes back, and from then on the hot key
        # is an ordinary key for the child.
        r = Run(self, [CHILD, "keys", "keys.log"])
        r.wait(r"size 80x25", "key echo")
        before = r.stable()
        r.keys("M-Tab")
        r.wait(re.escape(PROMPT), "pop-up prompt")
        r.keys("F5", "-l:Haus/", "Enter")
        r.wait(re.escape(E.NO_FILE_BOX[1]), "the box")
        r.keys("Space")
        r.wait_gone(TITLE, "the look-up screen")
        self.assertEqual(r.stable(), before)
        r.keys("M-Tab")
        r.wait(r"got 1b 09", "the hot key at the child")
        r.keys("C-d")
        self.assertEqual(r.wait_end()[:2], (3, "same"))
        self.assertEqual(self.read_log(r), b"\x1b\t\x04")

    def test_missing_configuration(self):
        r = Run(self, [CHILD, "keys", "keys.log"], cfg=False)
        code, stty, text = r.wait_end()
        self.assertEqual((code, stty), (0, "same"))
        self.assertIn("ZEM.CFG", text)
        self.assertFalse(os.path.exists(r.path("keys.log")))  # never started

    def test_field_help_in_the_popup(self):
        r = Run(self, [CHILD, "keys", "keys.log"])
        r.wait(r"size 80x25", "key echo")
        before = r.stable()
        r.keys("M-Tab")
        r.wait(re.escape(PROMPT), "pop-up prompt")
        r.keys("-l:Ha", "M-h")
        rows, title = E.help_rows(E.data_file("syshelp.Hlp"))
        r.wait(re.escape(title), "the field help")
        text = r.text().split("\n")
        for (row, col), want in rows.items():
            self.assertEqual(text[row - 1][col - 1:col - 1 + len(want)], want)
        r.keys("Escape")
        r.wait_gone(title, "the field help")
        r.keys("Escape", "-l:house", "Enter")
        r.wait(QUESTION, "question")
        r.keys("n")
        r.wait_gone(TITLE, "the pop-up")
        self.assertEqual(r.stable(), before)
        r.keys("C-d")
        r.wait_end()
        self.assertEqual(self.read_log(r), b"\x04")


def main():
    global ZEMTSR, CHILD
    ap = argparse.ArgumentParser()
    ap.add_argument("--zemtsr", required=True)
    ap.add_argument("--child", required=True)
    ap.add_argument("-k", dest="pattern", action="append")
    ap.add_argument("-v", "--verbose", action="store_true")
    args = ap.parse_args()
    if shutil.which("tmux") is None:
        print("tmux not installed: skipped")
        return 77
    ZEMTSR, CHILD = os.path.abspath(args.zemtsr), os.path.abspath(args.child)
    loader = unittest.TestLoader()
    if args.pattern:
        loader.testNamePatterns = ["*%s*" % p for p in args.pattern]
    suite = loader.loadTestsFromModule(sys.modules[__name__])
    res = unittest.TextTestRunner(verbosity=2 if args.verbose else 1).run(suite)
    return 0 if res.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
