"""DOSBox test harness: runs real DOS programs in Debian's dosbox 0.74 and
looks at the emulated machine from outside.

The guest is never touched from inside: no resident helper, no hooked
interrupt.  The harness reads the dosbox process's memory through
/proc/<pid>/mem (root, or a child of ours) to get

  * the guest's memory (conventional and extended, linear addresses),
  * the text screen (characters and attributes) from DOSBox's video memory,
  * the CRT controller's cursor and start-address registers.

It finds these blocks with the help of SYNC.COM (asm/sync.S), a small
non-resident program that runs first in every session ("calibration"): it
writes a marker into the text screen and programs the cursor registers with
two known value sets, then sets mode 3 and ends.  The same program, placed
in a batch file, makes a meeting point: it publishes the exit code of the
program before it and waits until the harness releases it, so the test can
inspect the screen that program left, without fixed sleeps.

Keys are real X key events sent with xdotool to the dosbox window on a
private Xvfb display.

See README.md in this folder for the API.
"""

import os
import re
import secrets
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

# Set by run_tests.py (or from the environment when a test file runs alone).
BUILD_DIR = os.environ.get("ZEM_BUILD_DIR", "")
SOURCE_DIR = os.environ.get("ZEM_SOURCE_DIR", os.path.dirname(os.path.dirname(HERE)))

DEFAULT_TIMEOUT = 30.0


class HarnessError(Exception):
    pass


# ---------------------------------------------------------------- helpers

def dos_path(name):
    """Path of a DOS program in the build tree (build/dos/NAME)."""
    return os.path.join(BUILD_DIR, "dos", name)


def host_path(name):
    return os.path.join(BUILD_DIR, "host", name)


def converted_dictionary():
    """The converted trans-de-en list (build/tools/dictconv) as bytes, or
    None without it. Converted once per build into the harness folder; the
    workers run at once, so each writes its own temporary file."""
    raw = "/usr/share/trans/de-en"
    conv = os.path.join(BUILD_DIR, "tools", "dictconv")
    if not (os.path.isfile(raw) and os.path.isfile(conv)):
        return None
    out = os.path.join(BUILD_DIR, "dosbox-harness", "TRANS.DIC")
    if not os.path.exists(out) or os.path.getmtime(out) < os.path.getmtime(conv):
        os.makedirs(os.path.dirname(out), exist_ok=True)
        tmp = "%s.%d.tmp" % (out, os.getpid())
        subprocess.run([conv, raw, tmp], check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL)
        os.replace(tmp, out)
    with open(out, "rb") as f:
        return f.read()


def require_programs(testcase, *names):
    """Fail the running test unless every build/dos/NAME exists: a program
    the build should have made and did not is a fault, not a reason to skip."""
    missing = [n for n in names if not os.path.isfile(dos_path(n))]
    if missing:
        testcase.fail("not built: " + ", ".join(missing))


# The screen glyphs of the control codes 01h-1Fh and 7Fh (Python's cp437
# codec maps those bytes to control characters).
_GLYPHS = "\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c" \
          "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc"
_ENC = {ord(g): i + 1 for i, g in enumerate(_GLYPHS)}
_ENC[0x2302] = 0x7F
_DEC = {i + 1: g for i, g in enumerate(_GLYPHS)}
_DEC[0x7F] = "\u2302"


def cp437(text):
    """Unicode text as written in a test file -> CP437 bytes.  Accepts the
    screen glyphs of the control codes too ("\u2190" -> 1Bh); "\0" is 00h."""
    if isinstance(text, (bytes, bytearray)):
        return bytes(text)
    out = bytearray()
    for ch in text:
        o = ord(ch)
        if o in _ENC:
            out.append(_ENC[o])
        else:
            out += ch.encode("cp437")
    return bytes(out)


def from_cp437(data):
    """CP437 bytes -> Unicode with screen glyphs for 01h-1Fh, 7Fh; 00h stays "\0"."""
    return "".join(_DEC.get(b) or bytes([b]).decode("cp437") for b in data)


def _tool_dir():
    d = os.path.join(BUILD_DIR or tempfile.gettempdir(), "dosbox-harness")
    os.makedirs(d, exist_ok=True)
    return d


_build_lock = threading.Lock()


def assemble_com(source, name=None):
    """Assemble a 16-bit GNU as source (.code16) into a .COM file (origin
    100h) in build/dosbox-harness and return its path.  Rebuilt when the
    source is newer."""
    name = name or os.path.splitext(os.path.basename(source))[0].upper() + ".COM"
    out = os.path.join(_tool_dir(), name)
    with _build_lock:
        if os.path.exists(out) and os.path.getmtime(out) >= os.path.getmtime(source):
            return out
        obj = out + ".%d.o" % os.getpid()
        tmp = out + ".%d.tmp" % os.getpid()
        subprocess.run(["as", "--32", "-o", obj, source], check=True)
        subprocess.run(["ld", "-m", "elf_i386", "--oformat", "binary",
                        "-Ttext", "0x100", "-o", tmp, obj], check=True)
        os.unlink(obj)
        os.replace(tmp, out)
    return out


def asm_program(name):
    """Path of tests/dosbox/asm/<name>.S assembled into NAME.COM."""
    return assemble_com(os.path.join(HERE, "asm", name + ".S"), name.upper() + ".COM")


def sync_com():
    return asm_program("sync")


def _die_with_parent():
    """preexec_fn: the child gets SIGTERM when the harness process dies, so
    an aborted test run leaves no dosbox or Xvfb behind."""
    try:
        import ctypes
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except Exception:
        pass


# ---------------------------------------------------------------- Xvfb

class _Display:
    """One Xvfb server per harness process, started on first use."""
    _lock = threading.Lock()
    _proc = None
    _name = None

    @classmethod
    def get(cls):
        with cls._lock:
            if cls._proc is not None and cls._proc.poll() is None:
                return cls._name
            r, w = os.pipe()
            cls._proc = subprocess.Popen(
                # No key autorepeat: on a busy host the gap between a key's
                # press and release sent by xdotool can exceed the repeat
                # delay, and a repeated key would reach the guest twice.
                ["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24",
                 "-nolisten", "tcp", "-noreset", "-ardelay", "60000",
                 "-arinterval", "60000"],
                pass_fds=(w,), stdin=subprocess.DEVNULL, preexec_fn=_die_with_parent,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(w)
            data = b""
            deadline = time.time() + 20
            while not data.endswith(b"\n") and time.time() < deadline:
                chunk = os.read(r, 16)
                if not chunk:
                    break
                data += chunk
            os.close(r)
            if not data.strip():
                raise HarnessError("Xvfb did not start")
            cls._name = ":" + data.decode().strip()
            return cls._name

    @classmethod
    def stop(cls):
        with cls._lock:
            if cls._proc is not None and cls._proc.poll() is None:
                cls._proc.terminate()
                try:
                    cls._proc.wait(5)
                except subprocess.TimeoutExpired:
                    cls._proc.kill()
            cls._proc = None


import atexit  # noqa: E402
atexit.register(_Display.stop)


# ---------------------------------------------------------------- screen

class Screen:
    """A snapshot of the 80x25 text screen.  Rows and columns are 1-based."""

    def __init__(self, raw, cols=80, rows=25):
        self.cols, self.rows = cols, rows
        self.chars = bytes(raw[0::2])
        self.attrs = bytes(raw[1::2])

    def char(self, row, col):
        return self.chars[(row - 1) * self.cols + col - 1]

    def attr(self, row, col):
        return self.attrs[(row - 1) * self.cols + col - 1]

    def row_bytes(self, row):
        i = (row - 1) * self.cols
        return self.chars[i:i + self.cols]

    def row_attrs(self, row):
        i = (row - 1) * self.cols
        return self.attrs[i:i + self.cols]

    def text(self, row, col=1, length=None):
        """Characters of one row from col on, decoded from CP437."""
        b = self.row_bytes(row)[col - 1:]
        if length is not None:
            b = b[:length]
        return from_cp437(b)

    def lines(self):
        return [self.text(r) for r in range(1, self.rows + 1)]

    def find(self, text):
        """(row, col) of the first occurrence of text (str, CP437) or None."""
        needle = cp437(text) if isinstance(text, str) else text
        for r in range(1, self.rows + 1):
            i = self.row_bytes(r).find(needle)
            if i >= 0:
                return r, i + 1
        return None

    def dump(self, attrs=False):
        out = []
        for r in range(1, self.rows + 1):
            line = "%2d|%s|" % (r, self.text(r).replace("\0", " "))
            if attrs:
                line += " " + _rle(self.row_attrs(r))
            out.append(line)
        return "\n".join(out)

    def __str__(self):
        return self.dump()


def _rle(attrs):
    """Attributes of a row in short form: "0F*10 4E*70"."""
    out, i = [], 0
    while i < len(attrs):
        j = i
        while j < len(attrs) and attrs[j] == attrs[i]:
            j += 1
        out.append("%02X*%d" % (attrs[i], j - i) if j - i > 1 else "%02X" % attrs[i])
        i = j
    return " ".join(out)


class Cursor:
    def __init__(self, row, col, start, end, visible, offset):
        self.row, self.col = row, col          # 1-based; 0, 0 when off screen
        self.start, self.end = start, end      # scan lines
        self.visible = visible
        self.offset = offset                   # cursor location - start address

    @property
    def pos(self):
        return self.row, self.col

    def __repr__(self):
        return "Cursor(row=%d, col=%d, start=%d, end=%d, visible=%s)" % (
            self.row, self.col, self.start, self.end, self.visible)


def _fmt_cell(ch, at):
    c = from_cp437(bytes([ch]))
    return "%r(%02Xh) attr %s" % (c, ch, "--" if at is None else "%02Xh" % at)


def compare_region(screen, top, left, lines, attr=None, attr_lines=None,
                   legend=None, wildcard=None):
    """Compare a rectangle of the screen.  Returns a list of mismatch texts.

    lines      -- expected rows (Unicode, encoded to CP437), starting at
                  (top, left); rows may differ in length.
    attr       -- one attribute for every expected cell, or None.
    attr_lines -- per-cell attributes as strings of legend keys (same shape
                  as lines); a blank or a key missing from legend means
                  "do not check".  Overrides attr where given.
    wildcard   -- a character in lines that matches anything.
    """
    bad = []
    for i, line in enumerate(lines):
        row = top + i
        exp = cp437(line)
        al = attr_lines[i] if attr_lines is not None and i < len(attr_lines) else ""
        for j, ch in enumerate(exp):
            col = left + j
            if col > screen.cols or row > screen.rows:
                bad.append("row %d col %d: outside the screen" % (row, col))
                continue
            ea = attr
            if j < len(al) and legend and al[j] in legend:
                ea = legend[al[j]]
            ac, aa = screen.char(row, col), screen.attr(row, col)
            ok_c = (wildcard is not None and line[j] == wildcard) or ac == ch
            ok_a = ea is None or aa == ea
            if not (ok_c and ok_a):
                bad.append("row %2d col %2d: expected %s, got %s" % (
                    row, col, _fmt_cell(ch, ea), _fmt_cell(ac, aa)))
    return bad


def screen_diff_message(screen, top, left, lines, bad, limit=40):
    msg = ["%d cell(s) differ:" % len(bad)]
    msg += bad[:limit]
    if len(bad) > limit:
        msg.append("... %d more" % (len(bad) - limit))
    msg.append("expected (from row %d col %d):" % (top, left))
    for i, line in enumerate(lines):
        msg.append("%2d|%s|" % (top + i, line))
    msg.append("actual screen:")
    msg.append(screen.dump(attrs=True))
    return "\n".join(msg)


class ScreenAssertions:
    """Mix-in for unittest.TestCase."""

    def assertScreen(self, screen, lines, top=1, left=1, attr=None,
                     attr_lines=None, legend=None, wildcard=None,
                     rest_blank=False, blank_attr=None):
        """Assert a region; with rest_blank every other cell must be a blank
        (and have blank_attr, if given)."""
        bad = compare_region(screen, top, left, lines, attr, attr_lines,
                             legend, wildcard)
        if rest_blank:
            covered = set()
            for i, line in enumerate(lines):
                for j in range(len(cp437(line))):
                    covered.add((top + i, left + j))
            for r in range(1, screen.rows + 1):
                for c in range(1, screen.cols + 1):
                    if (r, c) in covered:
                        continue
                    ch, at = screen.char(r, c), screen.attr(r, c)
                    if ch not in (0x20, 0x00) or (blank_attr is not None and at != blank_attr):
                        bad.append("row %2d col %2d: expected blank%s, got %s" % (
                            r, c, "" if blank_attr is None else " attr %02Xh" % blank_attr,
                            _fmt_cell(ch, at)))
        if bad:
            self.fail(screen_diff_message(screen, top, left, lines, bad))


# ---------------------------------------------------------------- memory

class _ProcMem:
    def __init__(self, pid):
        self.pid = pid
        self.f = open("/proc/%d/mem" % pid, "r+b", buffering=0)

    def maps(self, writable=True):
        out = []
        with open("/proc/%d/maps" % self.pid) as f:
            for line in f:
                p = line.split()
                if "r" not in p[1] or (writable and "w" not in p[1]):
                    continue
                if len(p) > 5 and p[5].startswith("["):
                    if p[5] in ("[vvar]", "[vsyscall]", "[vdso]"):
                        continue
                a, b = (int(x, 16) for x in p[0].split("-"))
                out.append((a, b))
        return out

    def read(self, addr, n):
        self.f.seek(addr)
        return self.f.read(n)

    def write(self, addr, data):
        self.f.seek(addr)
        self.f.write(data)

    def search(self, regex, ranges=None, exclude=()):
        hits = []
        for a, b in (ranges or self.maps()):
            try:
                data = self.read(a, b - a)
            except OSError:
                continue
            for m in regex.finditer(data):
                addr = a + m.start()
                if any(lo <= addr < hi for lo, hi in exclude):
                    continue
                hits.append(addr)
        return hits

    def close(self):
        self.f.close()


# ---------------------------------------------------------------- DOSBox

class DosBox:
    """One DOSBox session with drive C: = a fresh temporary folder.

    conf     -- extra dosbox.conf settings: {"dos": {"ems": "false"},
                "dosbox": {"machine": "cga"}, "cpu": {"cycles": "fixed 20000"}}
    keyboard -- False runs without X (SDL dummy video); keys are then refused.
    """

    def __init__(self, conf=None, keyboard=True, memsize=16, keep=False):
        self.conf = {
            "sdl": {"output": "surface", "fullscreen": "false",
                    "autolock": "false", "waitonerror": "false"},
            "dosbox": {"memsize": str(memsize), "machine": "svga_s3"},
            "render": {"frameskip": "0", "aspect": "false", "scaler": "none"},
            "cpu": {"core": "normal", "cycles": "max"},
            "mixer": {"nosound": "true"},
            "speaker": {"pcspeaker": "true"},
            "midi": {"mpu401": "none", "mididevice": "none"},
            "sblaster": {"sbtype": "none"},
            "gus": {"gus": "false"},
            "dos": {"xms": "true", "ems": "true", "umb": "true"},
        }
        for sect, vals in (conf or {}).items():
            self.conf.setdefault(sect, {}).update(vals)
        self.memsize = memsize
        self.keyboard = keyboard
        self.keep = keep or bool(os.environ.get("ZEM_DOSBOX_KEEP"))
        self.tmp = tempfile.mkdtemp(prefix="zem-dosbox-")
        self.dir = os.path.join(self.tmp, "c")      # drive C:
        os.makedirs(self.dir)
        self.proc = None
        self.mem = None
        self.guest = None       # host address of linear 0
        self.vga = None         # host address of B800:0000
        self.crtc = None        # host address of the CRTC cursor_start register
        self.crtc_regs = None
        self.window = None
        self._syncs = {}
        self._pending = None    # sync block awaiting release
        self.started_at = None

    # ---- preparing drive C:
    def path(self, name):
        return os.path.join(self.dir, name)

    def write_file(self, name, data):
        if isinstance(data, str):
            data = cp437(data)
        p = self.path(name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data)
        return p

    def read_file(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.exists(self.path(name))

    def files(self):
        """Names of the files now in C:\\ (host spelling), sorted."""
        return sorted(os.listdir(self.dir))

    def copy_program(self, name, as_name=None, src=None):
        """Copy build/dos/NAME (or src) into C:."""
        src = src or dos_path(name)
        if not os.path.isfile(src):
            raise AssertionError("not built: " + src)
        shutil.copyfile(src, self.path(as_name or name))

    # ---- starting
    def sync(self, name="end"):
        """Batch line for a meeting point; wait for it with wait_sync(name)."""
        nonce = "%08d" % secrets.randbelow(10 ** 8)
        self._syncs[name] = nonce
        return "C:\\SYNC.COM " + nonce

    def start(self, batch, timeout=DEFAULT_TIMEOUT):
        """Start DOSBox running batch (str or list of lines) as C:\\TEST.BAT,
        after the calibration.  The batch begins with "@echo off" unless it
        starts with "@" itself.  Without an "exit" line DOSBox stays at its
        prompt (stop() ends it)."""
        if isinstance(batch, str):
            batch = batch.strip("\n").split("\n")
        lines = [l.strip() for l in batch]
        if not lines or not lines[0].startswith("@"):
            lines.insert(0, "@echo off")
        with open(self.path("TEST.BAT"), "wb") as f:
            f.write(cp437("\r\n".join(lines) + "\r\n"))
        shutil.copyfile(sync_com(), self.path("SYNC.COM"))
        calib = "%08d" % secrets.randbelow(10 ** 8)
        conf = []
        for sect, vals in self.conf.items():
            conf.append("[%s]" % sect)
            conf += ["%s=%s" % kv for kv in vals.items()]
        conf += ["[autoexec]", "@echo off", 'mount c "%s"' % self.dir, "c:",
                 "SYNC.COM C" + calib, "TEST.BAT"]
        confpath = os.path.join(self.tmp, "dosbox.conf")
        with open(confpath, "w") as f:
            f.write("\n".join(conf) + "\n")
        env = dict(os.environ)
        env["HOME"] = self.tmp
        env["SDL_AUDIODRIVER"] = "dummy"
        if self.keyboard:
            env["DISPLAY"] = _Display.get()
            env.pop("SDL_VIDEODRIVER", None)
        else:
            env["SDL_VIDEODRIVER"] = "dummy"
            env.pop("DISPLAY", None)
        self.env = env
        self.log = open(os.path.join(self.tmp, "dosbox.log"), "wb")
        self.started_at = time.time()
        self.proc = subprocess.Popen(
            ["dosbox", "-conf", confpath, "-noconsole"], env=env, cwd=self.tmp,
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
            preexec_fn=_die_with_parent)
        deadline = time.time() + timeout
        self._find_guest(deadline)
        self._calibrate(calib, deadline)
        if self.keyboard:
            self._find_window(deadline)
        return self

    def _check_alive(self):
        if self.proc.poll() is not None:
            raise HarnessError("dosbox ended (code %s); log:\n%s" % (
                self.proc.returncode, self._log_text()))

    def _log_text(self):
        try:
            with open(os.path.join(self.tmp, "dosbox.log"), "rb") as f:
                return f.read()[-3000:].decode("latin1")
        except OSError:
            return ""

    def _find_guest(self, deadline):
        """Locate the guest's memory: the BIOS date at F000:FFF5 with the
        reset jump at F000:FFF0, and the guest's memory size in the BDA."""
        date = re.compile(rb"\xEA.{4}01/01/92", re.S)
        while True:
            self._check_alive()
            if self.mem is None:
                try:
                    self.mem = _ProcMem(self.proc.pid)
                except OSError:
                    pass
            if self.mem is not None:
                for hit in self.mem.search(date):
                    base = hit - 0xFFFF0
                    try:
                        bda = self.mem.read(base + 0x413, 2)
                    except OSError:
                        continue
                    if int.from_bytes(bda, "little") in range(512, 641):
                        self.guest = base
                        self.guest_end = base + self.memsize * 1024 * 1024
                        return
            if time.time() > deadline:
                raise HarnessError("guest memory not found in dosbox")
            time.sleep(0.05)

    def _find_block(self, nonce, state, deadline):
        sig = re.compile(re.escape(b"ZEMSYNC:" + nonce.encode()) + bytes([state]), re.S)
        rng = [(self.guest, self.guest + 0xA0000)]
        while True:
            self._check_alive()
            hits = self.mem.search(sig, rng)
            if hits:
                return hits[0]
            if time.time() > deadline:
                raise HarnessError("sync block %s (state %d) not seen; screen:\n%s" % (
                    nonce, state, self.screen().dump() if self.crtc_regs else "?"))
            time.sleep(0.02)

    def _calibrate(self, nonce, deadline):
        blk = self._find_block(nonce, 1, deadline)
        block16 = self.mem.read(blk, 16)
        marker = bytes(b for i, c in enumerate(block16) for b in (c, 0xA0 + i))
        excl = [(self.guest, self.guest_end)]
        hits = self.mem.search(re.compile(re.escape(marker)), exclude=excl)
        if len(hits) != 1:
            raise HarnessError("video memory: %d candidates" % len(hits))
        self.vga = hits[0]
        # Phase 1: cursor start/end 05h/0Bh, start address 0123h, cursor
        # location 073Bh; phase 2: 06h/0Ah, 0045h, 0522h.  On a VGA DOSBox
        # keeps the CRTC registers in this order (vga.crtc); a CGA keeps
        # only derived copies: 32-bit start address and cursor location.
        pats1 = {"vga": b"\x05\x0B\x01\x23\x07\x3B", "shape": b"\x05\x0B",
                 "loc": struct.pack("<I", 0x073B), "start": struct.pack("<I", 0x0123)}
        pats2 = {"vga": b"\x06\x0A\x00\x45\x05\x22", "shape": b"\x06\x0A",
                 "loc": struct.pack("<I", 0x0522), "start": struct.pack("<I", 0x0045)}
        cand = {k: self.mem.search(re.compile(re.escape(v)), exclude=excl)
                for k, v in pats1.items()}
        self.mem.write(blk + 17, b"\x01")
        blk2 = self._find_block(nonce, 2, deadline)
        assert blk2 == blk
        good = {k: [a for a in v if self.mem.read(a, len(pats2[k])) == pats2[k]]
                for k, v in cand.items()}
        if len(good["vga"]) == 1:
            self.crtc = good["vga"][0]
            self.crtc_regs = {"shape": self.crtc, "start": None, "loc": None}
        elif len(good["loc"]) == 1 and good["start"] and good["shape"]:
            loc = good["loc"][0]
            shape = min(good["shape"], key=lambda a: abs(a - loc))
            self.crtc = None
            self.crtc_regs = {"shape": shape, "start": good["start"][0], "loc": loc}
        else:
            raise HarnessError("CRTC registers not found: %r" % {
                k: len(v) for k, v in good.items()})
        self.mem.write(blk + 17, b"\x02")

    def _find_window(self, deadline):
        while True:
            self._check_alive()
            r = subprocess.run(["xdotool", "search", "--class", "dosbox"],
                               env=self.env, capture_output=True, text=True)
            ids = r.stdout.split()
            if ids:
                self.window = ids[-1]
                subprocess.run(["xdotool", "mousemove", "--window", self.window,
                                "50", "50"], env=self.env, check=True)
                return
            if time.time() > deadline:
                raise HarnessError("dosbox window not found")
            time.sleep(0.05)

    # ---- reading the machine
    def read_mem(self, linear, length):
        """Guest memory from a linear address (segment*16+offset)."""
        if linear < 0 or linear + length > self.memsize * 1024 * 1024:
            raise ValueError("outside guest memory")
        return self.mem.read(self.guest + linear, length)

    def read_word(self, linear):
        return int.from_bytes(self.read_mem(linear, 2), "little")

    def read_far(self, seg, off, length):
        return self.read_mem(seg * 16 + off, length)

    def ivt(self):
        """The 256 interrupt vectors as (segment, offset) pairs."""
        d = self.read_mem(0, 1024)
        return [(int.from_bytes(d[i + 2:i + 4], "little"),
                 int.from_bytes(d[i:i + 2], "little")) for i in range(0, 1024, 4)]

    def mcb_chain(self):
        """Memory control blocks from the first one (DOS list of lists - 2):
        list of dicts seg, kind ('M'/'Z'), owner, size (paragraphs), name."""
        out = []
        seg = self._first_mcb()
        for _ in range(4096):
            d = self.read_mem(seg * 16, 16)
            kind = chr(d[0])
            if kind not in "MZ":
                raise HarnessError("broken MCB chain at %04X" % seg)
            size = int.from_bytes(d[3:5], "little")
            out.append({"seg": seg, "kind": kind,
                        "owner": int.from_bytes(d[1:3], "little"),
                        "size": size, "name": d[8:16].split(b"\0")[0].decode("latin1")})
            if kind == "Z":
                break
            seg += size + 1
        return out

    def _first_mcb(self):
        # DOSBox keeps its list of lists at 0080:0026; the word before it is
        # the segment of the first memory control block.
        seg = self.read_word(0x80 * 16 + 0x24)
        if self.read_mem(seg * 16, 1) != b"M":
            raise HarnessError("first MCB not found at %04X" % seg)
        return seg

    def _crtc(self):
        """(cursor start, cursor end, start address, cursor location)."""
        if self.crtc is not None:
            r = self.mem.read(self.crtc, 6)
            return r[0], r[1], (r[2] << 8) | r[3], (r[4] << 8) | r[5]
        c = self.crtc_regs
        sh = self.mem.read(c["shape"], 2)
        st = struct.unpack("<I", self.mem.read(c["start"], 4))[0]
        lo = struct.unpack("<I", self.mem.read(c["loc"], 4))[0]
        return sh[0], sh[1], st, lo

    def screen_raw(self):
        start = self._crtc()[2]
        return self.mem.read(self.vga + 2 * start, 4000)

    def screen(self):
        """The displayed text screen (80x25 from the CRTC start address)."""
        return Screen(self.screen_raw())

    def cursor(self):
        """Cursor from the CRT controller registers (what is displayed)."""
        start, end, saddr, loc = self._crtc()
        off = loc - saddr
        row, col = (off // 80 + 1, off % 80 + 1) if 0 <= off < 2000 else (0, 0)
        visible = not (start & 0x20) and (start & 0x1F) <= (end & 0x1F) and row != 0
        return Cursor(row, col, start & 0x1F, end & 0x1F, visible, off)

    def bios_cursor(self, page=0):
        """Cursor as recorded by the BIOS: (row, col) 1-based, (start, end)."""
        pos = self.read_mem(0x450 + 2 * page, 2)
        shape = self.read_mem(0x460, 2)
        return (pos[1] + 1, pos[0] + 1), (shape[1], shape[0])

    # ---- waiting
    def wait_until(self, pred, timeout=DEFAULT_TIMEOUT, what="condition", interval=0.03):
        """Poll pred() until it returns a true value; return that value."""
        deadline = time.time() + timeout
        while True:
            v = pred()
            if v:
                return v
            if self.proc.poll() is not None:
                v = pred()
                if v:
                    return v
                raise HarnessError("dosbox ended while waiting for %s" % what)
            if time.time() > deadline:
                raise HarnessError("timeout (%.0f s) waiting for %s; screen:\n%s" % (
                    timeout, what, self.screen().dump()))
            time.sleep(interval)

    def wait_text(self, text, row=None, col=None, timeout=DEFAULT_TIMEOUT):
        """Wait until text is on the screen (at row/col when given); return
        the screen and (row, col) of the text."""
        needle = cp437(text)

        def look():
            s = self.screen()
            if row is None:
                pos = s.find(needle)
                return pos and (s, pos)
            rb = s.row_bytes(row)
            if col is None:
                i = rb.find(needle)
                return i >= 0 and (s, (row, i + 1))
            return rb[col - 1:col - 1 + len(needle)] == needle and (s, (row, col))
        where = "" if row is None else " at row %s col %s" % (row, col)
        return self.wait_until(look, timeout, "%r%s" % (text, where))

    def wait_gone(self, text, timeout=DEFAULT_TIMEOUT):
        return self.wait_until(lambda: self.screen().find(text) is None and self.screen(),
                               timeout, "%r to disappear" % text)

    def wait_sync(self, name="end", timeout=DEFAULT_TIMEOUT):
        """Wait until the batch reaches the SYNC line made by sync(name).
        Returns the exit code of the program run before it.  SYNC waits
        until release() (called by the next wait_sync/wait_exit/stop)."""
        self.release()
        blk = self._find_block(self._syncs[name], 1, time.time() + timeout)
        self._pending = blk
        self.last_exit = self.mem.read(blk + 18, 1)[0]
        return self.last_exit

    def release(self):
        if self._pending is not None:
            try:
                self.mem.write(self._pending + 17, b"\x01")
            except OSError:
                pass
            self._pending = None

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Wait until dosbox has ended (batch ran "exit")."""
        self.release()
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("dosbox still running after %.0f s; screen:\n%s" % (
                timeout, self.screen().dump()))

    # ---- keys
    def keys(self, *names, delay=40):
        """Send key presses: xdotool key names such as "Return", "Escape",
        "alt+Tab", "F1", "Up", "BackSpace", "a", "J"."""
        if not self.keyboard:
            raise HarnessError("session started with keyboard=False")
        self._check_alive()
        subprocess.run(["xdotool", "key", "--delay", str(delay)] + list(names),
                       env=self.env, check=True)

    def type(self, text, delay=40):
        """Type ASCII text (at most ~15 keys ahead of a program that waits)."""
        if not self.keyboard:
            raise HarnessError("session started with keyboard=False")
        self._check_alive()
        subprocess.run(["xdotool", "type", "--delay", str(delay), "--", text],
                       env=self.env, check=True)

    # ---- ending
    def stop(self):
        self.release()
        if self.proc is not None and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.mem is not None:
            self.mem.close()
            self.mem = None
        if getattr(self, "log", None):
            self.log.close()
            self.log = None

    def cleanup(self):
        self.stop()
        if not self.keep:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()
        return False


class RunResult:
    def __init__(self, exit_code, screen, cursor, box):
        self.exit_code, self.screen, self.cursor, self.box = exit_code, screen, cursor, box


def run_program(box, command, timeout=DEFAULT_TIMEOUT, before=()):
    """Run one DOS command line to its end in a started-from-scratch session:
    returns RunResult(exit_code, screen, cursor) taken right after the end.
    DOSBox then exits; files stay in box.dir."""
    box.start(list(before) + [command, box.sync("end"), "exit"], timeout=timeout)
    code = box.wait_sync("end", timeout)
    res = RunResult(code, box.screen(), box.cursor(), box)
    box.wait_exit(timeout)
    return res


class DosBoxTestCase(unittest.TestCase, ScreenAssertions):
    """TestCase with self.box() making sessions that are cleaned up."""
    maxDiff = None

    def box(self, **kw):
        b = DosBox(**kw)
        self.addCleanup(b.cleanup)
        return b


def fat12_image(files, dirs=()):
    """A 1.44 MB FAT12 floppy image with files {NAME.EXT: bytes} and empty
    directories in its root."""
    nsec = 2880
    img = bytearray(nsec * 512)
    bpb = struct.pack("<3s8sHBHBHHBHHHIIBBBI11s8s", b"\xEB\x3C\x90", b"MSDOS5.0", 512, 1, 1, 2,
                      224, nsec, 0xF0, 9, 18, 2, 0, 0, 0, 0, 0x29, 0x2E5E7512,
                      b"ZEMTEST    ", b"FAT12   ")
    img[:len(bpb)] = bpb
    img[510:512] = b"\x55\xAA"
    fat = [0xFF0, 0xFFF]
    root = bytearray()
    date = (46 << 9) | (1 << 5) | 1

    def entry(name, attr, start, size):
        base, _, ext = name.upper().partition(".")
        raw = name.encode().ljust(11) if name in (".", "..") else \
            base.encode().ljust(8) + ext.encode().ljust(3)
        return struct.pack("<11sB10sHHHI", raw, attr, bytes(10), 0, date, start, size)

    def store(data):
        start = len(fat)
        n = max(1, (len(data) + 511) // 512)
        for i in range(n):
            cluster = len(fat)
            fat.append(cluster + 1 if i < n - 1 else 0xFFF)
            off = (33 + cluster - 2) * 512
            img[off:off + 512] = data[i * 512:(i + 1) * 512].ljust(512, b"\0")
        return start

    for name, data in files.items():
        root += entry(name, 0x20, store(data) if data else 0, len(data))
    for name in dirs:
        start = len(fat)
        root += entry(name, 0x10, store(entry(".", 0x10, start, 0) + entry("..", 0x10, 0, 0)), 0)
    packed = bytearray((len(fat) + 1) // 2 * 3)
    for i, v in enumerate(fat):
        o = i * 3 // 2
        if i % 2 == 0:
            packed[o] |= v & 0xFF
            packed[o + 1] |= (v >> 8) & 0x0F
        else:
            packed[o] |= (v << 4) & 0xF0
            packed[o + 1] |= (v >> 4) & 0xFF
    for f in (1, 10):
        img[f * 512:f * 512 + len(packed)] = packed
    img[19 * 512:19 * 512 + len(root)] = root
    return bytes(img)
