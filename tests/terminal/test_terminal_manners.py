#!/usr/bin/python3
"""The native zem's manners in a real terminal (tmux): every signal that
ends it gives the terminal back, Ctrl+C ends with 130, Ctrl+Z suspends and
fg draws the screen again, a lost terminal ends it, TERM=dumb is refused,
what the field takes (colliding characters, pasted text, bytes that are
not UTF-8, beeps that do not hold up the keys), and the terminal library
loaded by the screen only, never by the one-shot look-up.

Each run records afterwards the exit code and `stty -a`, whose echo and
icanon must be on again (as they are in the shell).

    test_terminal_manners.py --zem build/host/zem [-k PATTERN] [-v]

Exit code 0 when all tests pass, 1 otherwise, 77 when tmux is missing.
"""
import os
import re
import shlex
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import zem_expect as E  # noqa: E402
import test_zem_terminal as T  # noqa: E402

# The shell around zem: its process id first, exit code and the terminal
# settings after.
RUN = ('ulimit -c 0; echo $$ > pid; {pre} exec {zem}')
AFTER = re.compile(r"END rc=(\d+) STTY (.*)")


def settings_restored(stty):
    """echo and icanon on, as the shell had them."""
    words = stty.split()
    return "echo" in words and "icanon" in words and "isig" in words


class MannersCase(T.ZemCase, E.Steps):

    def run_zem(self, pre="", start=True):
        """zem in its own folder, started by a shell that writes its pid and,
        after zem, the exit code and stty -a."""
        z = T.Zem(self, start=False)
        script = os.path.join(z.dir, "run.sh")
        with open(script, "w") as f:
            f.write(RUN.format(pre=pre, zem=shlex.quote(T.ZEM)) + "\n")
        # The outer shell catches SIGINT (and so lives on after Ctrl+C)
        # without ignoring it, which zem would inherit.
        outer = ('trap : INT QUIT; sh %s; rc=$?; '
                 'echo "END rc=$rc STTY $(stty -a | tr "\\n" " ")"'
                 % shlex.quote(script))
        self.tmux("new-session", "-d", "-s", z.name, "-x", "80", "-y", "25",
                  "-c", z.dir, "sh -c %s" % shlex.quote(outer))
        return z

    def pid(self, z):
        path = z.path("pid")
        z.wait_until(lambda: os.path.exists(path) and open(path).read().strip(),
                     "the pid file")
        return int(open(path).read())

    def ended(self, z):
        """(exit code, stty -a) once zem has ended."""
        def look():
            m = AFTER.search(self.tmux.screen(z.name, history=True, join=True))
            return m
        m = z.wait_until(look, "the end of zem")
        return int(m.group(1)), m.group(2)

    def assert_given_back(self, z, code):
        rc, stty = self.ended(z)
        self.assertEqual(rc, code)
        self.assertTrue(settings_restored(stty), stty)


class Signals(MannersCase):

    def test_every_ending_signal_restores_the_terminal(self):
        sigs = [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM,
                signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGPIPE,
                signal.SIGXFSZ, signal.SIGXCPU, signal.SIGVTALRM,
                signal.SIGPROF, signal.SIGSYS, signal.SIGABRT,
                signal.SIGSEGV, signal.SIGRTMIN]
        runs = []
        for sig in sigs:
            z = self.run_zem()
            runs.append((sig, z))
        for sig, z in runs:
            self.wait_prompt(z)
            os.kill(self.pid(z), sig)
        for sig, z in runs:
            with self.subTest(signal=sig.name if hasattr(sig, "name") else sig):
                self.assert_given_back(z, 128 + int(sig))

    def test_ctrl_c_ends_with_130(self):
        z = self.run_zem()
        self.wait_prompt(z)
        z.type_word("Haus")
        z.keys("C-c")
        self.assert_given_back(z, 130)

    def test_ctrl_z_suspends_and_fg_redraws(self):
        z = T.Zem(self, start=False)
        self.tmux("new-session", "-d", "-s", z.name, "-x", "80", "-y", "25",
                  "-c", z.dir, "bash --norc --noprofile -i")
        z.type_text("PS1='$ '; %s" % shlex.quote(T.ZEM))
        z.keys("Enter")
        self.wait_prompt(z)
        z.type_word("Hau")
        z.keys("C-z")
        z.wait_until(lambda: "Stopped" in self.tmux.screen(z.name),
                     "the shell to report zem stopped")
        z.type_text("stty -a > stty.txt; fg")
        z.keys("Enter")
        # The whole screen comes back, with the word typed before (the
        # redraw reaches tmux in pieces: wait for all of it).
        self.wait_prompt(z, "Hau")
        z.wait_until(lambda: all(title in z.screen().text(row) for row, title in E.TITLES),
                     "the windows' titles after fg")
        self.assertTrue(settings_restored(open(z.path("stty.txt")).read()))
        z.type_word("s", "Hau")
        z.keys("C-c")
        z.type_text('echo "END rc=$? STTY $(stty -a | tr "\\n" " ")"')
        z.keys("Enter")
        self.assert_given_back(z, 130)

    def test_lost_terminal_ends_zem_when_hangup_is_ignored(self):
        z = self.run_zem(pre="trap '' HUP;")
        self.wait_prompt(z)
        pid = self.pid(z)
        self.tmux("kill-session", "-t", z.name)
        deadline = time.time() + 5

        def running():
            try:
                with open("/proc/%d/stat" % pid) as f:
                    return f.read().split(")")[1].split()[0] not in ("Z", "X")
            except OSError:
                return False
        while running() and time.time() < deadline:
            time.sleep(0.05)
        self.assertFalse(running(), "zem still runs without its terminal")

    def test_dumb_terminal_is_refused(self):
        z = self.run_zem(pre="TERM=dumb")
        rc, stty = self.ended(z)
        self.assertEqual(rc, 2)
        self.assertIn('zem: Das Terminal "dumb" kann den Cursor nicht setzen.',
                      self.tmux.screen(z.name, history=True))
        self.assertTrue(settings_restored(stty), stty)


class FieldInput(MannersCase):

    def test_characters_with_special_key_codes_go_into_the_field(self):
        # ° is F3's code, ñ ESC's, ¡ Home's, · F1's.
        z = self.run_zem()
        self.wait_prompt(z)
        s = z.screen()
        indicators = s.text(E.FIELD_ROW, E.MATCH_COL, 8)
        z.type_text("a°ñ¡·")
        s = self.wait_prompt(z, "a°ñ¡·")
        self.assertEqual(s.text(E.FIELD_ROW, E.MATCH_COL, 8), indicators)

    def test_control_characters_stay_out_of_the_field(self):
        z = self.run_zem()
        self.wait_prompt(z)
        z.type_text("a")
        z.keys("C-j", "C-g", "C-d", "C-@", "Tab")
        z.type_text("b")
        s = self.wait_prompt(z, "ab")
        for row, title in E.TITLES:
            self.assertIn(title, s.text(row))

    def test_a_byte_that_is_not_utf8_is_dropped_alone(self):
        z = self.run_zem()
        self.wait_prompt(z)
        z.type_text("x")
        self.tmux("send-keys", "-t", z.name, "-H", "e4")  # ä in Latin-1
        z.type_text("ab")
        self.wait_prompt(z, "xab")
        self.tmux("send-keys", "-t", z.name, "-H", "80", "c3")
        z.type_text("cü")
        self.wait_prompt(z, "xabcü")

    def test_pasted_text_fills_the_field_and_answers_nothing(self):
        z = self.run_zem()
        self.wait_prompt(z)
        self.tmux("set-buffer", "-b", "zp", "Haus\nBoot\n")
        self.tmux("paste-buffer", "-p", "-b", "zp", "-t", z.name)
        self.wait_prompt(z, "HausBoot")
        time.sleep(0.3)
        self.wait_prompt(z, "HausBoot")  # no search started
        z.keys("BSpace", "BSpace", "BSpace", "BSpace", "Enter")
        self.wait_question(z)
        self.tmux("set-buffer", "-b", "zj", "j")
        self.tmux("paste-buffer", "-p", "-b", "zj", "-t", z.name)
        time.sleep(0.3)
        self.wait_question(z)
        z.keys("n")
        self.assert_given_back(z, 0)

    def test_beeps_do_not_hold_up_the_keys(self):
        # Right at the end of the field beeps; 40 of them took 8 s.
        z = self.run_zem()
        self.wait_prompt(z)
        z.type_word("ab")
        start = time.time()
        self.tmux("send-keys", "-t", z.name, *(["Right"] * 40))
        z.type_text("c")
        self.wait_prompt(z, "abc")
        self.assertLess(time.time() - start, 4.0)


class Libraries(MannersCase):

    TERMINAL_LIBRARIES = ("libtinfo", "libncurses", "libvterm")

    def test_only_the_screen_loads_the_terminal_library(self):
        r = subprocess.run([T.ZEM, "-d", "-", "Haus"], input=E.data_file("ZEM.DIC"),
                           capture_output=True, env=dict(os.environ, LD_DEBUG="libs"))
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        loaded = [l for l in r.stderr.decode(errors="replace").splitlines()
                  if "calling init:" in l]
        self.assertTrue(any("libc.so" in l for l in loaded), loaded)  # the log is read
        for lib in self.TERMINAL_LIBRARIES:
            self.assertFalse([l for l in loaded if lib in l], lib)
        z = self.run_zem()
        self.wait_prompt(z)
        with open("/proc/%d/maps" % self.pid(z)) as f:
            self.assertIn("libtinfo", f.read())


if __name__ == "__main__":
    sys.exit(T.main(sys.modules[__name__]))
