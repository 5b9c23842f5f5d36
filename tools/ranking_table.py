#!/usr/bin/python3
"""How often the basic translation of a word comes first: for 40 words
(common words, inflected forms of both languages, phrasal verbs, ae/ss
spellings, typos, capitals), whether the one-shot look-up `zem -n 5 WORD`
shows the basic translation among its first 5 lines, or, when it finds the
word as no term, names the meant word in its suggestion; and the same for
`dict WORD` against a dictd server with Debian's FreeDict German-English
pair (dict-freedict-deu-eng, dict-freedict-eng-deu), which this script
starts on the loopback interface and stops again.

    tools/ranking_table.py ZEM DICTIONARY

Prints a Markdown table for tools/README.md. Without dictd or dict the dict
column says "-".
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

# (word typed, kind, translations any of which is the basic one, the words a
# suggestion must name for a miss)
WORDS = [
    ("Haus", "common", ["house"], ["Haus"]),
    ("Kind", "common", ["child"], ["Kind"]),
    ("Straße", "common", ["street", "road"], ["Straße"]),
    ("Wasser", "common", ["water"], ["Wasser"]),
    ("gehen", "common", ["go", "walk"], ["gehen"]),
    ("schnell", "common", ["fast", "quick", "quickly"], ["schnell"]),
    ("house", "common", ["Haus"], ["house"]),
    ("child", "common", ["Kind"], ["child"]),
    ("go", "common", ["gehen", "fahren"], ["go"]),
    ("fast", "common", ["schnell"], ["fast"]),
    ("time", "common", ["Zeit"], ["time"]),
    ("work", "common", ["Arbeit", "arbeiten"], ["work"]),
    ("Häuser", "German form", ["house", "houses"], ["Haus"]),
    ("ging", "German form", ["go", "went", "walk", "walked"], ["gehen"]),
    ("Kindern", "German form", ["child", "children"], ["Kind", "Kinder"]),
    ("Bücher", "German form", ["book", "books"], ["Buch"]),
    ("gegangen", "German form", ["go", "gone", "walk", "walked"], ["gehen"]),
    ("Frauen", "German form", ["woman", "women"], ["Frau"]),
    ("went", "English form", ["gehen", "ging"], ["go"]),
    ("children", "English form", ["Kind", "Kinder"], ["child"]),
    ("mice", "English form", ["Maus", "Mäuse"], ["mouse"]),
    ("better", "English form", ["besser"], ["good", "better"]),
    ("spoke", "English form", ["sprechen", "sprach"], ["speak"]),
    ("women", "English form", ["Frau", "Frauen"], ["woman"]),
    ("give up", "phrasal verb", ["aufgeben"], ["give up"]),
    ("look after", "phrasal verb", ["kümmern", "aufpassen", "betreuen", "versorgen"], ["look after"]),
    ("turn off", "phrasal verb", ["ausschalten", "abschalten", "abdrehen", "abbiegen"],
     ["turn off"]),
    ("put up with", "phrasal verb", ["ertragen", "dulden", "sich abfinden", "hinnehmen"],
     ["put up with"]),
    ("Strasse", "ae/ss", ["street", "road"], ["Straße"]),
    ("Haeuser", "ae/ss", ["house", "houses"], ["Häuser", "Haus"]),
    ("Fuss", "ae/ss", ["foot"], ["Fuß"]),
    ("Strase", "typo", ["street", "road"], ["Straße"]),
    ("recieve", "typo", ["empfangen", "erhalten", "bekommen"], ["receive"]),
    ("accomodation", "typo", ["Unterkunft", "Unterbringung"], ["accommodation"]),
    ("Fahrad", "typo", ["bicycle", "bike"], ["Fahrrad"]),
    ("goverment", "typo", ["Regierung"], ["government"]),
    ("HAUS", "capitals", ["house"], ["Haus"]),
    ("STRASSE", "capitals", ["street", "road"], ["Straße"]),
    ("Children", "capitals", ["Kind", "Kinder"], ["child", "children"]),
    ("WATER", "capitals", ["Wasser"], ["water"]),
]


def fold(text):
    return text.casefold().replace("ß", "ss")


def holds(text, answer):
    """The answer stands in the text as a whole word (or words)."""
    return re.search(r"(?<!\w)%s(?!\w)" % re.escape(fold(answer)), fold(text)) is not None


def zem_terms(line):
    """The two terms of a raw zem line: English (blanks for "_") and German
    (without the closing slash, the labels and the forms)."""
    if "=" not in line:
        return []
    english, german = line.split("=", 1)
    german = re.split(r" [{\[(<|]", german)[0].rstrip("/ ")
    english = english.replace("_", " ")
    return [english, german]


def zem_answer(zem, dictionary, word, answers, bases):
    r = subprocess.run([zem, "-d", dictionary, "--raw", "-n", "5", word], capture_output=True)
    lines = r.stdout.decode("utf-8").splitlines()
    for i, line in enumerate(lines):
        if any(holds(" | ".join(zem_terms(line)), a) for a in answers):
            return "yes (%d.)" % (i + 1)
    m = re.match(r"Meinten Sie: (.*)\?$", r.stderr.decode("utf-8").strip())
    if m and any(fold(b) in map(fold, m.group(1).split(", ")) for b in bases):
        return "yes (suggestion)"
    return "no"


class Dictd:
    """dictd with the two FreeDict databases on 127.0.0.1, a free port."""

    def __init__(self):
        self.proc = None
        self.dir = tempfile.mkdtemp(prefix="zem-dictd-")
        os.chmod(self.dir, 0o755)  # dictd reads it after giving up root
        data = "/usr/share/dictd"
        dbs = [("fd-deu-eng", "freedict-deu-eng"), ("fd-eng-deu", "freedict-eng-deu")]
        if not shutil.which("dictd") or not shutil.which("dict") or not all(
                os.path.exists(os.path.join(data, f + ".index")) for _, f in dbs):
            return
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            self.port = s.getsockname()[1]
        conf = os.path.join(self.dir, "dictd.conf")
        with open(conf, "w") as f:
            f.write("global {\n  listen_to 127.0.0.1\n}\naccess { allow 127.0.0.1 }\n")
            for name, file in dbs:
                f.write("database %s {\n  data %s/%s.dict.dz\n  index %s/%s.index\n}\n"
                        % (name, data, file, data, file))
        self.proc = subprocess.Popen(
            ["dictd", "-c", conf, "-p", str(self.port), "-d", "nodetach", "--pid-file",
             os.path.join(self.dir, "pid")], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.1)
        self.stop()

    def stop(self):
        if self.proc:
            self.proc.terminate()
            self.proc.wait(timeout=10)
            self.proc = None
        shutil.rmtree(self.dir, ignore_errors=True)

    def answer(self, word, answers, bases):
        if not self.proc:
            return "-"
        r = subprocess.run(["dict", "-h", "127.0.0.1", "-p", str(self.port), word],
                           capture_output=True)
        out = r.stdout.decode("utf-8", "replace") + r.stderr.decode("utf-8", "replace")
        if "No definitions found" in out:
            suggested = " ".join(l.split(":", 1)[1] for l in out.splitlines()[1:] if ":" in l)
            if any(fold(b) in fold(suggested).split() for b in bases):
                return "yes (suggestion)"
            return "no"
        # the definitions' lines, without the count and the "From ..." heads
        lines = [l for l in out.splitlines()
                 if l.strip() and not re.match(r"\d+ definitions? found", l)
                 and not l.startswith("From ")][:5]
        for i, line in enumerate(lines):
            if any(holds(line, a) for a in answers):
                return "yes (%d.)" % (i + 1)
        return "no"


def main():
    zem, dictionary = sys.argv[1], sys.argv[2]
    dictd = Dictd()
    try:
        print("| word | kind | zem | dict |")
        print("|---|---|---|---|")
        totals = [0, 0]
        for word, kind, answers, bases in WORDS:
            z = zem_answer(zem, dictionary, word, answers, bases)
            d = dictd.answer(word, answers, bases)
            totals[0] += z.startswith("yes")
            totals[1] += d.startswith("yes")
            print("| %s | %s | %s | %s |" % (word, kind, z, d))
        print("| **total** | | **%d of %d** | %s |" % (
            totals[0], len(WORDS), "%d of %d" % (totals[1], len(WORDS)) if dictd.proc else "-"))
    finally:
        dictd.stop()


if __name__ == "__main__":
    main()
