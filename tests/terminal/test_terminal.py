#!/usr/bin/python3
"""Real-terminal test of the POSIX console.

termdemo (and zem, when given) run inside a private tmux server, wrapped in
a shell line that records the exit code and whether the terminal settings
(stty -g) are the same afterwards. Keys go in with send-keys, the screen
comes back with capture-pane (-e for colours).

    test_terminal.py --demo build/termdemo [--zem build/host/zem]
                     [--no-tinfo build/tests/terminal/notinfo.so]

With --no-tinfo the demo session runs once more with that library
preloaded, which keeps dlopen() from finding libtinfo: the console's
built-in description of xterm.

Exit code 0 when all checks pass, 1 otherwise, 77 when tmux is missing.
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

FAILURES = []

# The wrapper around every program run: exit code and terminal state after.
# It stays a while after its last line: tmux drops what a pane wrote last
# when the pane's process is gone before tmux has read it (seen under load).
WRAPPER = ('ulimit -c 0; b=$(stty -g); "$0"; rc=$?; a=$(stty -g); '
           'if [ "$b" = "$a" ]; then s=same; else s=changed; fi; '
           'echo "END rc=$rc stty=$s"; sleep 30')

TOO_SMALL = ('Das Terminal muss mindestens 80x25 Zeichen groß sein '
             '(jetzt {}x{}).')

# tmux key, expected DOS codes (hex) as termdemo shows them. A list of keys
# checks that the first ones are dropped and only the last one arrives.
KEYS = [
    ('F1', '00 3B'), ('F5', '00 3F'), ('F10', '00 44'),
    ('S-F1', '00 54'), ('S-F10', '00 5D'), ('C-F1', '00 5E'),
    ('C-F10', '00 67'), ('M-F1', '00 68'), ('M-F10', '00 71'),
    ('Up', '00 48'), ('Down', '00 50'), ('Left', '00 4B'), ('Right', '00 4D'),
    ('Home', '00 47'), ('End', '00 4F'), ('PPage', '00 49'), ('NPage', '00 51'),
    ('IC', '00 52'), ('DC', '00 53'),
    ('C-Left', '00 73'), ('C-Right', '00 74'), ('C-Home', '00 77'),
    ('C-End', '00 75'), ('C-PPage', '00 84'), ('C-NPage', '00 76'),
    ('BTab', '00 0F'), ('M-Tab', '00 A5'),
    ('M-h', '00 23'), ('M-q', '00 10'), ('M-l', '00 26'), ('M-z', '00 2C'),
    ('M-m', '00 32'), ('M-H', '00 23'), ('M-1', '00 78'), ('M-0', '00 81'),
    ('Escape', '1B'), ('Enter', '0D'), ('BSpace', '08'), ('Tab', '09'),
    ('a', '61'), ('Z', '5A'), ('C-a', '01'),
    ('-l:ä', '84'), ('-l:ö', '94'), ('-l:ü', '81'), ('-l:Ä', '8E'),
    ('-l:Ö', '99'), ('-l:Ü', '9A'), ('-l:ß', 'E1'),
    (['C-Up', 'M-Left', 'F12', 'z'], '7A'),
]

# DOS colour number -> ANSI colour number.
ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


def check(condition, what, screen=None):
    if condition:
        print('ok   ' + what)
    else:
        print('FAIL ' + what)
        if screen is not None:
            print('---- screen ----\n' + screen + '\n----------------')
        FAILURES.append(what)
    return condition


class Tmux:
    """A private tmux server with its own socket and configuration."""

    def __init__(self, workdir, term):
        self.dir = workdir
        conf = os.path.join(workdir, 'tmux-%s.conf' % term)
        with open(conf, 'w') as f:
            f.write('set -g remain-on-exit on\n'
                    'set -g default-terminal %s\n'
                    'set -g status off\n'
                    'set -g exit-empty off\n'
                    'set -g history-limit 200\n' % term)
        self.base = ['tmux', '-S', os.path.join(workdir, 'sock-' + term),
                     '-f', conf]
        # The native screens in the DOS programs' file order, as the
        # shared flows expect (the ranked default has a test of its own).
        self.env = dict(os.environ, LANG='C.UTF-8', LC_ALL='C.UTF-8', ZEM_FILE_ORDER='1')
        self.env.pop('ESCDELAY', None)
        self.env.pop('TMUX', None)

    def __call__(self, *args):
        r = subprocess.run(self.base + list(args), env=self.env,
                           capture_output=True, text=True, timeout=20)
        if r.returncode != 0:
            raise RuntimeError('tmux %s: %s' % (' '.join(args), r.stderr))
        return r.stdout

    def start(self, name, program, width=100, height=30, cwd=None):
        cmd = 'sh -c %s %s' % (shlex.quote(WRAPPER), shlex.quote(program))
        self('new-session', '-d', '-s', name, '-x', str(width),
             '-y', str(height), '-c', cwd or self.dir, cmd)

    def screen(self, name, escapes=False, history=False, join=False):
        args = ['capture-pane', '-p', '-t', name]
        if join:
            args.append('-J')
        if escapes:
            args.append('-e')
        if history:
            args += ['-S', '-']
        text = self(*args)
        # tmux's own note about the ended pane is not the program's output.
        return '\n'.join(l for l in text.split('\n')
                         if not l.startswith('Pane is dead'))

    def wait_for(self, name, pattern, timeout=5.0, history=False, join=False):
        deadline = time.time() + timeout
        while True:
            text = self.screen(name, history=history, join=join)
            m = re.search(pattern, text)
            if m or time.time() > deadline:
                return m, text
            time.sleep(0.02)

    def keys(self, name, key):
        if key.startswith('-l:'):
            self('send-keys', '-t', name, '-l', key[3:])
        else:
            self('send-keys', '-t', name, key)

    def kill(self):
        try:
            self('kill-server')
        except (RuntimeError, subprocess.TimeoutExpired):
            pass


def parse_sgr_rows(text):
    """Per row, the list of (char, fg, bg, bright, blink) of capture -e."""
    rows = []
    state = {'fg': None, 'bg': None, 'bold': False, 'blink': False}
    for line in text.split('\n'):
        cells = []
        i = 0
        while i < len(line):
            m = re.match(r'\x1b\[([0-9;]*)m', line[i:])
            if m:
                params = [int(p) if p else 0 for p in m.group(1).split(';')]
                j = 0
                while j < len(params):
                    p = params[j]
                    if p == 0:
                        state = {'fg': None, 'bg': None, 'bold': False,
                                 'blink': False}
                    elif p == 1:
                        state['bold'] = True
                    elif p == 22:
                        state['bold'] = False
                    elif p == 5:
                        state['blink'] = True
                    elif p == 25:
                        state['blink'] = False
                    elif 30 <= p <= 37:
                        state['fg'] = p - 30
                    elif 90 <= p <= 97:
                        state['fg'] = p - 90 + 8
                    elif 40 <= p <= 47:
                        state['bg'] = p - 40
                    elif 100 <= p <= 107:
                        state['bg'] = p - 100 + 8
                    elif p in (38, 48) and j + 2 < len(params) and params[j + 1] == 5:
                        state['fg' if p == 38 else 'bg'] = params[j + 2]
                        j += 2
                    elif p == 39:
                        state['fg'] = None
                    elif p == 49:
                        state['bg'] = None
                    j += 1
                i += m.end()
                continue
            m = re.match(r'\x1b[^a-zA-Z]*[a-zA-Z]', line[i:])
            if m:
                i += m.end()
                continue
            fg = 7 if state['fg'] is None else state['fg']
            bg = 0 if state['bg'] is None else state['bg']
            cells.append((line[i], fg & 7, bg & 7, fg >= 8 or state['bold'],
                          state['blink']))
            i += 1
        rows.append(cells)
    return rows


def check_colours(tmux, name, term):
    rows = parse_sgr_rows(tmux.screen(name, escapes=True))
    wrong = []
    for bg in range(8):
        for fg in range(16):
            row, col = 4 + bg, 1 + 3 * fg
            want = (ANSI[fg & 7], ANSI[bg], bool(fg & 8))
            try:
                ch, f, b, bright, _ = rows[row][col]
            except IndexError:
                wrong.append('%X%X missing' % (fg, bg))
                continue
            if ch != '%X' % fg or (f, b, bright) != want:
                wrong.append('%X%X: got %r fg %d bg %d bright %s' %
                             (fg, bg, ch, f, b, bright))
    check(not wrong, '%s: 16 text colours on 8 backgrounds' % term,
          '\n'.join(wrong[:10]))
    blink = [c for c in rows[13][1:6]]
    check(''.join(c[0] for c in blink) == 'BLINK' and all(c[4] for c in blink),
          '%s: blink attribute shown' % term)


def run_demo_session(tmux, demo, term, without_tinfo=False):
    """Drawing, colours, keys, cursor, screen image, resize, normal end."""
    s = 'demo'
    tmux.start(s, demo)
    m, text = tmux.wait_for(s, r'Taste 0:')
    if not check(m, '%s: demo starts' % term, text):
        return
    with open('/proc/%s/maps' % re.search(r'PID (\d+)', text).group(1)) as f:
        check(('libtinfo' in f.read()) != without_tinfo,
              '%s: libtinfo loaded %s' % (term, 'not at all' if without_tinfo else 'for the screen'))
    lines = text.split('\n')
    check(lines[0].startswith('╔═══') and lines[0].rstrip().endswith('═╗') and
          lines[2].startswith('╚═══'), '%s: double frame drawn' % term, text)
    check('Grüße äöüÄÖÜß ☺☻♥ ░▒▓█▄▀' in lines[1],
          '%s: umlauts, control glyphs and blocks as Unicode' % term, text)
    check_colours(tmux, s, term)

    count = 0

    def press(keys, label):
        nonlocal count
        for k in keys if isinstance(keys, list) else [keys]:
            tmux.keys(s, k)
        count += 1
        m, text = tmux.wait_for(s, r'Taste %d: ([0-9A-F ]+)' % count)
        if m is None:
            check(False, '%s: key %s arrives' % (term, label), text)
            count = int(re.search(r'Taste (\d+)', text).group(1))
            return None
        return m.group(1).strip()

    wrong = []
    for keys, want in KEYS:
        got = press(keys, keys)
        if got != want:
            wrong.append('%s: got %s, want %s' % (keys, got, want))
    check(not wrong, '%s: keys give DOS codes' % term, '\n'.join(wrong))

    flags = []
    for _ in range(2):
        press('C-t', 'C-t')
        flags.append(tmux('display', '-p', '-t', s, '#{cursor_flag}').strip())
    check(flags == ['0', '1'], '%s: cursor hidden and shown (%s)' % (term, flags))

    press('C-w', 'C-w')
    text = tmux.screen(s)
    check(text.startswith('╔═══') and 'Grüße' in text,
          '%s: screen image read and written back' % term, text)

    tmux('resize-window', '-t', s, '-x', '70', '-y', '20')
    m, text = tmux.wait_for(s, re.escape(TOO_SMALL.format(70, 20)))
    check(m, '%s: shrinking below 80x25 shows the request' % term, text)
    tmux('resize-window', '-t', s, '-x', '90', '-y', '26')
    m, text = tmux.wait_for(s, r'(?s)^╔═══.*Grüße')
    got = press('F2', 'F2 after resize')
    check(m and got == '00 3C', '%s: enlarged again, redrawn and reading keys'
          % term, text)

    tmux.keys(s, 'C-x')
    m, text = tmux.wait_for(s, r'END rc=(\d+) stty=(\w+)', history=True)
    check(m and m.groups() == ('0', 'same'),
          '%s: normal end restores the terminal' % term, text)
    check(re.search(r'┌───────┐\n│ Tschüß │\n└───────┘\nEND', text) and
          'Grüße' not in text, '%s: last screen stays readable after the end'
          % term, text)


def run_end_cases(tmux, demo, zem, workdir):
    """Refusal of a small terminal and the other ways out."""
    tmux.start('small', demo, 70, 20)
    m, text = tmux.wait_for('small', r'END rc=(\d+) stty=(\w+)', history=True, join=True)
    shown = [l.rstrip() for l in text.split('\n') if l.strip()]
    check(m and m.groups() == ('2', 'same') and
          shown[0] == 'zem: ' + TOO_SMALL.format(70, 20) and len(shown) == 2,
          'a 70x20 terminal is refused with exit code 2, nothing drawn', text)

    tmux.start('runerr', demo)
    tmux.wait_for('runerr', r'Taste 0:')
    tmux.keys('runerr', 'C-e')
    m, text = tmux.wait_for('runerr', r'END rc=(\d+) stty=(\w+)', history=True)
    check(m and m.groups() == ('201', 'same') and
          re.search(r'Runtime error 201 at [0-9A-F]{4}:[0-9A-F]{4}\.', text),
          'a run-time error restores the terminal and reports', text)

    tmux.start('clear', demo)
    tmux.wait_for('clear', r'Taste 0:')
    tmux.keys('clear', 'C-k')
    m, text = tmux.wait_for('clear', r'END rc=(\d+) stty=(\w+)', history=True)
    check(m and m.groups() == ('0', 'same') and
          text.strip().startswith('END'),
          'a program that clears the screen leaves nothing behind', text)

    for sig, rc in ((signal.SIGTERM, 143), (signal.SIGSEGV, 139)):
        name = 'sig%d' % sig
        tmux.start(name, demo)
        m, text = tmux.wait_for(name, r'PID (\d+)')
        if not check(m, 'demo for %s starts' % sig.name, text):
            continue
        os.kill(int(m.group(1)), sig)
        m, text = tmux.wait_for(name, r'END rc=(\d+) stty=(\w+)')
        check(m and m.groups() == (str(rc), 'same'),
              '%s restores the terminal and ends by the signal' % sig.name,
              text)

    if zem:
        empty = os.path.join(workdir, 'empty')
        os.makedirs(empty, exist_ok=True)
        tmux.start('zem', zem, cwd=empty)
        m, text = tmux.wait_for('zem', r'END rc=(\d+) stty=(\w+)', history=True)
        check(m and m.groups() == ('0', 'same') and
              '║ Die Datei ZEM.CFG konnte nicht gefunden werden !! ║' in text and
              text.lstrip().startswith('╔═'),
              'zem without ZEM.CFG: the framed message stays after the end',
              text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--demo', required=True)
    ap.add_argument('--zem')
    ap.add_argument('--no-tinfo')
    args = ap.parse_args()
    if shutil.which('tmux') is None:
        print('tmux not installed: skipped')
        return 77
    demo = os.path.abspath(args.demo)
    zem = os.path.abspath(args.zem) if args.zem else None
    with tempfile.TemporaryDirectory(prefix='zemterm') as workdir:
        # tmux-256color: 16 colours, the modified keys from terminfo;
        # screen: 8 colours with bold, only 64 pairs, modified keys known
        # only through the built-in xterm sequences.
        for term in ('tmux-256color', 'screen'):
            tmux = Tmux(workdir, term)
            try:
                run_demo_session(tmux, demo, term)
                if term == 'tmux-256color':
                    run_end_cases(tmux, demo, zem, workdir)
            finally:
                tmux.kill()
        if args.no_tinfo:
            demo_alone = os.path.join(workdir, 'demo-without-tinfo')
            with open(demo_alone, 'w') as f:
                f.write('#!/bin/sh\nLD_PRELOAD=%s exec %s\n' % (
                    shlex.quote(os.path.abspath(args.no_tinfo)), shlex.quote(demo)))
            os.chmod(demo_alone, 0o755)
            tmux = Tmux(workdir, 'tmux-256color')
            try:
                run_demo_session(tmux, demo_alone, 'built-in xterm', without_tinfo=True)
            finally:
                tmux.kill()
    if FAILURES:
        print('%d check(s) failed' % len(FAILURES))
        return 1
    print('all checks passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
