"""zemtsr on DOS, end to end: ZEMTSR.COM goes resident in DOSBox, real
ALT+TAB key events pop the look-up up over VICTIM.COM (a text-mode program
with a known screen and cursor, progs/victim.cpp), over GFX13.COM (mode 13h,
progs/gfx13.cpp) and over the DOS prompt; the screens are read from the
guest's video memory, memory from its MCB chain.  The disk-store scenario
runs on a FAT floppy image mounted as C:, since DOSBox keeps no hidden or
system attributes on a host folder."""
import os
import sys
import time

import harness as H

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import zem_expect as E  # noqa: E402

DIC = E.data_file("ZEM.DIC")
CFG = E.data_file("ZEM.CFG")
CHUNK = 12              # keys typed before waiting (BIOS buffer: 15)
FIELD_LEN = 40          # the resident search-word field
RESIDENT_PARAGRAPHS_MAX = 342  # what ZEMTSR keeps between pop-ups, PSP included
WORD_40 = E.WORD_50[:FIELD_LEN]
LABEL_COL = 4           # window column 3
ATTR_LABEL = 0x7F       # the label on the inverse background, white: no
                        # second InverseColours after the indicators

INPUT_TITLE = " [ ZEM TSR 5.0a ] "
INFO_TITLE = "[ Hinweise/Information ]"
PATH_LABEL = " Datei    : "
HAUS_HINT = "                   Haus/     : Findet garantiert den dt. Einzelbegriff Haus"
REFERENCE_PAGE1 = [l for l in E.reference_page1("ZEM.DIC") if not l.startswith("  /  ")]
REFERENCE_PAGE2 = [HAUS_HINT if l.lstrip().startswith("Haus/") else l for l in E.REFERENCE_PAGE2]

BANNER_TITLE = "[ ZEM TSR 5.0a Online-Wörterbuch ]"
BANNER_FOOTER = "[ Aktivierung mit <ALT+TAB> ]"
RESIDENT = "ZEM TSR ist jetzt resident !"
INSTALLED_BOX = [
    "╔" + 52 * "═" + "╗",
    "║  Das ZEM TSR Wörterbuch ist schon installiert !!   ║",
    "╚" + 52 * "═" + "╝",
]
NOT_LOADED_BOX = [
    "╔" + 44 * "═" + "╗",
    "║  Das ZEM TSR Wörterbuch ist nicht geladen  ║",
    "║   ein Entfernen ist somit nicht möglich!   ║",
    "╚" + 44 * "═" + "╝",
]
REMOVED = " ZEM wurde aus dem Speicher entfernt !!"
NOT_REMOVED = " ZEM kann nicht entfernt werden !"
# The hit-file box of the resident edition: each line followed by a blank.
NO_FILE_BOX = [l + " " for l in E.NO_FILE_BOX]

IMAGE, TEMP = "C:\\ZEMTSR1.$$$", "C:\\ZEMTSR2.$$$"
HIDDEN_SYSTEM = 0x06
NOT_FOUND = 255         # FATTR's exit code for a missing file

# VICTIM.COM: cell i holds character (7i + 1) & FFh, attribute (11i + 3) & FFh.
VICTIM_SCREEN = bytes(b for i in range(2000) for b in ((i * 7 + 1) & 0xFF, (i * 11 + 3) & 0xFF))
VICTIM_POS = (17, 43)
VICTIM_CRTC_POS = (9, 61)  # VICTIM C: set through the CRT controller only
VICTIM_SHAPE, VICTIM_HIDDEN = (2, 4), (0x20, 0x00)
# VICTIM P: page 1 (4096 bytes further) shown, in a pattern of its own.
PAGE1 = 0x1000
VICTIM_PAGE1 = bytes(b for i in range(2000) for b in ((i * 5 + 2) & 0xFF, (i * 13 + 7) & 0xFF))
# VICTIM L: 50 rows, the cursor on row 40, column 11; S: shape 3..9 in the
# CRT controller alone.
VICTIM_50_ROWS = bytes(b for i in range(4000) for b in ((i * 7 + 1) & 0xFF, (i * 11 + 3) & 0xFF))
VICTIM_50_CURSOR = 39 * 80 + 10
VICTIM_CRTC_SHAPE = (3, 9)
TONE_DIVISOR = 1193180 // 100   # 100 Hz on timer channel 2


def box_frame(left, right, title, ends):
    """A frame row of the double-line style with a caption centred as
    DrawFrame places it."""
    row = [ends[0]] + ["═"] * (right - left - 1) + [ends[1]]
    if title:
        at = (right - left) // 2 - len(title) // 2
        row[at:at + len(title)] = title
    return "".join(row)


def caption_attrs(caption, left=1, right=40):
    """Attribute letters of a banner frame row: "w" for the caption."""
    at = (right - left) // 2 - len(caption) // 2
    return "y" * at + "w" * len(caption) + "y" * (right - left + 1 - at - len(caption))


def banner():
    """Rows 1-11 of the banner window; "?" stands for the maker's lines."""
    inside = [""] * 9
    for i in range(1, 6):
        inside[i] = "?" * 38
    start = 5       # WriteCentred(2, 38): column 2 + trunc(18 - 28 / 2) = 6
    inside[7] = " " * start + RESIDENT + " " * (38 - start - len(RESIDENT))
    return ([box_frame(1, 40, BANNER_TITLE, "╔╗")]
            + ["║" + (l or " " * 38) + "║" for l in inside]
            + [box_frame(1, 40, BANNER_FOOTER, "╚╝")])


class TsrCase(H.DosBoxTestCase):
    PROGRAMS = ("ZEMTSR.COM", "VICTIM.COM")

    def setUp(self):
        H.require_programs(self, *self.PROGRAMS)

    def session(self, conf=None):
        """A session with the programs, ZEM.CFG and ZEM.DIC on drive C:."""
        box = self.box(conf=conf)
        for p in self.PROGRAMS:
            box.copy_program(p)
        box.write_file("ZEM.CFG", CFG)
        box.write_file("ZEM.DIC", DIC)
        return box

    # ---- the interrupted program
    def wait_victim(self, box, pos=VICTIM_POS, screen=VICTIM_SCREEN):
        """VICTIM.COM has drawn its screen and set its cursor (at pos as the
        CRT controller shows it); returns (raw screen, CRTC cursor, BIOS
        cursor)."""
        box.wait_until(lambda: box.screen_raw() == screen and box.cursor().pos == pos,
                       what="VICTIM's screen and cursor")
        time.sleep(0.15)     # into its INT 16h wait
        return box.screen_raw(), box.cursor(), box.bios_cursor()

    def assertRestored(self, box, before, what):
        """The screen of before the pop-up, cell by cell, and the cursor as
        the CRT controller shows it."""
        screen, cursor = before[0], before[1]
        # The screen comes back first, the cursor after it (the swap message
        # on the last row moves it meanwhile): wait for both.
        try:
            box.wait_until(lambda: box.screen_raw() == screen
                           and repr(box.cursor()) == repr(cursor), 10, what)
        except H.HarnessError:
            now = box.screen_raw()
            bad = [i // 2 for i in range(4000) if now[i] != screen[i]]
            self.fail("%s: %d cells differ, first at row %d col %d\n%s" % (
                what, len(set(bad)), bad[0] // 80 + 1, bad[0] % 80 + 1, box.screen().dump(attrs=True)))
        self.assertEqual(repr(box.cursor()), repr(cursor), what)

    # ---- the pop-up
    def field_shows(self, box, word, label=" Suchwort : ", cursor_col=None):
        s = box.screen()
        col = E.FIELD_COL + (len(word) if cursor_col is None else cursor_col)
        return (s.text(E.FIELD_ROW, LABEL_COL, len(label)) == label
                and s.text(E.FIELD_ROW, E.FIELD_COL, FIELD_LEN + 1) == word.ljust(FIELD_LEN) + " "
                and s.attr(E.FIELD_ROW, E.FIELD_COL) == E.ATTR_FIELD
                and s.find(E.QUESTION) is None
                and box.cursor().pos == (E.FIELD_ROW, col) and s)

    def wait_prompt(self, box, word=""):
        return box.wait_until(lambda: self.field_shows(box, word),
                              what="the search-word field with %r" % word)

    def wait_path_field(self, box, path, cursor_col=0):
        return box.wait_until(lambda: self.field_shows(box, path, PATH_LABEL, cursor_col),
                              what="the path field with %r" % path)

    def wait_question(self, box):
        s, _ = box.wait_text(E.QUESTION, row=E.QUESTION_ROW, col=E.QUESTION_COL)
        return s

    def wait_output(self, box, lines, what):
        want = E.output_rows(lines)
        return box.wait_until(lambda: self.output(box.screen()) == want and box.screen(), what=what)

    @staticmethod
    def output(s):
        return [s.text(E.OUT_TOP + i, E.OUT_LEFT, E.OUT_WIDTH) for i in range(E.OUT_ROWS)]

    def type_word(self, box, text, before=""):
        for i in range(0, len(text), CHUNK):
            box.type(text[i:i + CHUNK])
            self.wait_prompt(box, before + text[:i + CHUNK])

    def popup(self, box, word=""):
        """ALT+TAB: the look-up screen of the resident edition with word in
        its field."""
        box.keys("alt+Tab")
        s = self.wait_prompt(box, word)
        self.assertEqual(s.text(1), box_frame(1, 80, INPUT_TITLE, "╔╗"))
        self.assertEqual(s.text(22), box_frame(1, 80, INFO_TITLE, "╔╗"))
        self.assertEqual(s.row_attrs(E.FIELD_ROW)[LABEL_COL - 1:LABEL_COL + 11],
                         bytes([ATTR_LABEL] * 12), s.dump(attrs=True))
        return s

    def search_and_quit(self, box, before, what, word="Haus"):
        """From the prompt holding word: Enter, the hits of an "All" search
        in ZEM.DIC, N, and the interrupted screen comes back."""
        box.keys("Return")
        s = self.wait_question(box)
        self.assertHits(s, *E.search(DIC, word, False))
        box.keys("n")
        self.assertRestored(box, before, what)

    def assertIndicators(self, s, match, target):
        self.assertEqual(s.text(E.FIELD_ROW, E.MATCH_COL, 3), match)
        self.assertEqual(s.text(E.FIELD_ROW, E.TARGET_COL, 3), target)

    def assertHits(self, s, hits, searched):
        self.assertTrue(hits)
        self.assertEqual(self.output(s), E.output_rows([E.screen_text(h) for h in hits]))
        self.assertEqual(s.text(E.INFO_ROW, 2, 78), (39 * " " + E.COUNT % searched).ljust(78))

    def assertInfo(self, s, error="", nomatch=True):
        want = error.ljust(41) + (E.NOMATCH if nomatch else "")
        self.assertEqual(s.text(E.INFO_ROW, 2, 78), want.ljust(78), s.dump())


class InstallPopupsAndRemoval(TsrCase):
    """EMS store: banner, refused second start, two pop-ups over VICTIM
    (search, key reference, the 40-character field, F2; then a hidden
    cursor), removal and the refused parameters."""

    def test_install_popups_remove(self):
        box = self.session()
        box.start([box.sync("pre"), "ZEMTSR", box.sync("inst"), "ZEMTSR", box.sync("again"),
                   "VICTIM", box.sync("v1"), "VICTIM H", box.sync("v2"),
                   "CLS", "ZEMTSR /U extra", box.sync("removed"), "ZEMTSR /u", box.sync("u"),
                   "ZEMTSR -u", box.sync("-u"), "ZEMTSR /U2", box.sync("/U2"), "exit"])
        box.wait_sync("pre")
        chain_before, ivt_before = box.mcb_chain(), box.ivt()

        # The banner on rows 1-11, the cursor on row 12 for the prompt.
        self.assertEqual(box.wait_sync("inst"), 0)
        s = box.screen()
        # Frame and text yellow on blue, the captions white on blue.
        attrs = [caption_attrs(BANNER_TITLE)] + ["y" * 40] * 9 + [caption_attrs(BANNER_FOOTER)]
        self.assertScreen(s, banner(), attr_lines=attrs, legend={"y": 0x1E, "w": 0x1F},
                          wildcard="?", rest_blank=True, blank_attr=0x0F)
        for row in range(3, 8):
            self.assertTrue(s.text(row, 2, 38).strip(), "maker line on row %d" % row)
        self.assertEqual(box.cursor().pos, (12, 1))
        chain_inst, ivt_inst = box.mcb_chain(), box.ivt()
        self.assertIn("ZEMTSR", [m["name"] for m in chain_inst])
        # Between pop-ups only the kernel stays, PSP included.
        resident = [m for m in chain_inst if m["name"] == "ZEMTSR"][0]
        self.assertLessEqual(resident["size"], RESIDENT_PARAGRAPHS_MAX)

        # A second start refuses and changes nothing.
        self.assertEqual(box.wait_sync("again"), 0)
        s = box.screen()
        self.assertScreen(s, INSTALLED_BOX, rest_blank=True)
        self.assertEqual(box.cursor().pos, (4, 1))
        self.assertEqual(box.mcb_chain(), chain_inst)
        self.assertEqual(box.ivt(), ivt_inst)
        box.release()

        # Pop-up 1 over VICTIM.
        before = self.wait_victim(box)
        self.assertEqual(before[2], (VICTIM_POS, VICTIM_SHAPE))
        s = self.popup(box)
        self.assertIndicators(s, "All", "Mon")
        box.keys("F1")
        self.wait_output(box, REFERENCE_PAGE1, "first reference page")
        box.keys("space")
        self.wait_output(box, REFERENCE_PAGE1 + REFERENCE_PAGE2, "second reference page")
        box.keys("space")
        self.wait_prompt(box)
        # A full field does not start the search; more characters are ignored.
        self.type_word(box, WORD_40)
        box.type("YZ")
        box.keys("Home")
        box.wait_until(lambda: self.field_shows(box, WORD_40, cursor_col=0),
                       what="the full field, cursor at its start")
        box.keys("ctrl+y")
        self.wait_prompt(box)
        # F2: the path field in the input window; ESC keeps its text.
        self.type_word(box, "Haus")
        box.keys("F2")
        self.wait_path_field(box, "ZEM.DIC")
        box.keys("ctrl+y")
        self.wait_path_field(box, "")
        box.type("NOFILE.DIC")
        self.wait_path_field(box, "NOFILE.DIC", 10)
        box.keys("Escape")
        self.wait_prompt(box, "Haus")
        box.keys("Return")
        s = self.wait_question(box)
        self.assertInfo(s, E.IO_TEXT[2])
        # The changed path stays for the rest of this pop-up.
        box.keys("j")
        self.wait_prompt(box, "Haus")
        box.keys("F2")
        self.wait_path_field(box, "NOFILE.DIC")
        box.keys("Escape")
        self.wait_prompt(box, "Haus")
        box.keys("F3")
        box.wait_text("Eng", row=E.FIELD_ROW, col=E.MATCH_COL)
        box.keys("Return")
        s = self.wait_question(box)
        self.assertInfo(s, E.IO_TEXT[2])
        box.keys("n")
        self.assertRestored(box, before, "VICTIM's screen after pop-up 1")
        self.assertEqual(box.bios_cursor(), before[2])
        box.keys("x", "y", "Escape")
        self.assertEqual(box.wait_sync("v1"), 2)
        box.release()

        # Pop-up 2 over a hidden cursor: last word and modes, but the path
        # from ZEM.CFG again.
        before = self.wait_victim(box)
        self.assertFalse(before[1].visible)
        self.assertEqual(before[2], (VICTIM_POS, VICTIM_HIDDEN))
        s = self.popup(box, "Haus")
        self.assertIndicators(s, "Eng", "Mon")
        box.keys("F2")
        self.wait_path_field(box, "ZEM.DIC")
        box.keys("Escape")
        self.wait_prompt(box, "Haus")
        box.keys("F4")
        box.wait_text("All", row=E.FIELD_ROW, col=E.MATCH_COL)
        self.search_and_quit(box, before, "VICTIM's screen after pop-up 2")
        self.assertEqual(box.bios_cursor(), before[2])
        box.keys("Escape")
        self.assertEqual(box.wait_sync("v2"), 0)

        # Removal gives all memory and every vector back.
        self.assertEqual(box.wait_sync("removed"), 0)
        self.assertEqual(box.screen().text(1, 1, 40), REMOVED.ljust(40))
        self.assertEqual(box.mcb_chain(), chain_before)
        self.assertEqual(box.ivt(), ivt_before)
        # Every run clears the screen first.
        for name, lines in (("u", NOT_LOADED_BOX), ("-u", ["Unbekannter Parameter -u"]),
                            ("/U2", ["Unbekannter Parameter /U2"])):
            self.assertEqual(box.wait_sync(name), 0)
            self.assertScreen(box.screen(), lines, rest_blank=True)
            self.assertEqual(box.cursor().pos, (len(lines) + 1, 1))
            self.assertEqual(box.mcb_chain(), chain_before)
        box.wait_exit()


class DiskStore(TsrCase):
    """Disk store on a FAT drive C:: hidden+system swap files, a pop-up with
    hits, then "Haus/" in file mode, which removes the copy from inside the
    pop-up while VICTIM goes on."""
    PROGRAMS = ("ZEMTSR.COM", "VICTIM.COM", "FATTR.COM")

    def test_disk_store_and_removal_inside_the_popup(self):
        box = self.box(conf={"dos": {"ems": "false"}})
        files = {"SYNC.COM": open(H.sync_com(), "rb").read(), "ZEM.CFG": CFG, "ZEM.DIC": DIC}
        for p in self.PROGRAMS:
            files[p] = open(H.dos_path(p), "rb").read()
        box.write_file("C.IMG", H.fat12_image(files, dirs=["HAUS"]))
        attr = "FATTR "
        box.write_file("STEP2.BAT", "\r\n".join([
            "@echo off", "mount -u c", "imgmount c %s -t floppy" % box.path("C.IMG"), "c:",
            "CLS", box.sync("pre"), "ZEMTSR",
            attr + IMAGE, box.sync("image"), attr + TEMP, box.sync("temp"),
            "VICTIM C", box.sync("v1"),
            attr + IMAGE, box.sync("image1"), attr + TEMP, box.sync("temp1"),
            "VICTIM", box.sync("v2"),
            attr + IMAGE, box.sync("image2"), attr + TEMP, box.sync("temp2"),
            "CLS", "ZEMTSR /u", box.sync("u"), "exit"]) + "\r\n")
        box.start(["mount e %s" % box.dir, "E:\\STEP2.BAT"])
        box.wait_sync("pre")
        chain_before = box.mcb_chain()
        # Both swap files are there from the start.
        self.assertEqual(box.wait_sync("image") & HIDDEN_SYSTEM, HIDDEN_SYSTEM)
        self.assertEqual(box.wait_sync("temp") & HIDDEN_SYSTEM, HIDDEN_SYSTEM)
        box.release()

        # VICTIM moved its cursor through the CRT controller alone; the
        # pop-up gives that position back, not the BIOS one.
        before = self.wait_victim(box, pos=VICTIM_CRTC_POS)
        self.assertEqual(before[2][0], VICTIM_POS)
        self.popup(box)
        self.type_word(box, "Haus")
        self.search_and_quit(box, before, "VICTIM's screen after the pop-up")
        box.keys("Escape")
        self.assertEqual(box.wait_sync("v1"), 0)
        self.assertEqual(box.wait_sync("image1") & HIDDEN_SYSTEM, HIDDEN_SYSTEM)
        self.assertEqual(box.wait_sync("temp1") & HIDDEN_SYSTEM, HIDDEN_SYSTEM)
        box.release()

        # "Haus/" into a file: HAUS is a directory, the hit file cannot be
        # made; the box stays, the copy is gone, VICTIM goes on.
        self.wait_victim(box)
        self.popup(box, "Haus")
        box.keys("F5")
        box.wait_text("Dat", row=E.FIELD_ROW, col=E.TARGET_COL)
        box.type("/")
        self.wait_prompt(box, "Haus/")
        box.keys("Return")
        box.wait_until(lambda: self.output(box.screen())[:4]
                       == [l.ljust(78) for l in NO_FILE_BOX + [""]], what="the hit-file box")
        box.keys("x", "Escape")
        self.assertEqual(box.wait_sync("v2"), 1)
        s = box.screen()
        self.assertEqual(self.output(s), [l.ljust(78) for l in NO_FILE_BOX] + 13 * [78 * " "])
        self.assertEqual(s.text(1), box_frame(1, 80, INPUT_TITLE, "╔╗"))
        self.assertEqual(s.text(E.FIELD_ROW, E.FIELD_COL, 6), "Haus/ ")
        self.assertEqual(box.wait_sync("image2"), NOT_FOUND)
        self.assertEqual(box.wait_sync("temp2"), NOT_FOUND)
        self.assertEqual(box.wait_sync("u"), 0)
        self.assertScreen(box.screen(), NOT_LOADED_BOX, rest_blank=True)
        self.assertEqual(box.mcb_chain(), chain_before)
        box.wait_exit()


class GraphicsModeAndPrompt(TsrCase):
    """ALT+TAB over mode 13h: the 100 Hz tone, nothing drawn; removal refused
    while a later program holds INT 09h; a pop-up over the DOS prompt; then
    removal frees everything."""
    PROGRAMS = ("ZEMTSR.COM", "GFX13.COM", "TSRHOOK.COM")

    def test_graphics_refused_removal_prompt(self):
        box = self.session()
        box.write_file("REST.BAT", "\r\n".join([
            "@echo off", "TSRHOOK /U 09", "CLS", "ZEMTSR /U", box.sync("removed"), "exit"]) + "\r\n")
        box.start([box.sync("pre"), "ZEMTSR", "GFX13", box.sync("gfx"),
                   "TSRHOOK /H 09", "CLS", "ZEMTSR /U", box.sync("refused")])
        box.wait_sync("pre")
        chain_before = box.mcb_chain()
        box.release()
        box.wait_until(lambda: box.read_mem(0x449, 1) == b"\x13", what="mode 13h")
        time.sleep(0.15)
        box.keys("alt+Tab")
        time.sleep(1.0)         # the tone lasts 200 ms
        box.keys("a", "Escape")
        self.assertEqual(box.wait_sync("gfx"), 1)
        report = dict(l.split(" ", 1) for l in box.read_file("GFX13.OUT").decode().split("\r\n") if l)
        self.assertEqual(report["pixels"], "ok")
        # Port 61h and timer channel 2 as GFX13 set them: gate on, speaker
        # off, count 4321 (found again by sampling: a little below).
        self.assertEqual(int(report["speaker"], 16) & 3, 1)
        self.assertIn(int(report["divisor"]), range(4321 - 16, 4321 + 1))
        # The largest count sampled lies a little below the reload value,
        # the more so on a busy host; 220 Hz would read 5423.
        self.assertIn(int(report["tone"]), range(TONE_DIVISOR - 400, TONE_DIVISOR + 1))

        self.assertEqual(box.wait_sync("refused"), 0)
        self.assertEqual(box.screen().text(1, 1, 40), NOT_REMOVED.ljust(40))
        box.release()
        box.wait_text("C:\\>")
        time.sleep(0.3)
        before = (box.screen_raw(), box.cursor())
        self.popup(box)
        self.type_word(box, "Haus")
        self.search_and_quit(box, before, "the DOS prompt after the pop-up")
        box.type("REST")
        box.keys("Return")
        self.assertEqual(box.wait_sync("removed"), 0)
        self.assertEqual(box.screen().text(1, 1, 40), REMOVED.ljust(40))
        self.assertEqual(box.mcb_chain(), chain_before)
        box.wait_exit()


class PagesAndCursorRegisters(TsrCase):
    """A pop-up over a program showing display page 1 is drawn there and
    leaves both pages and both BIOS cursors as they were; one over 50 rows
    with a BIOS page size too small for them and a cursor shape set in the
    CRT controller alone gives that cursor back as the controller had it."""

    def pages(self, box):
        video = box.mem.read(box.vga, PAGE1 + 4000)
        return video[:4000], video[PAGE1:], box.bios_cursor(0), box.bios_cursor(1)

    def test_page_1_and_50_rows(self):
        box = self.session()
        box.start(["ZEMTSR", "VICTIM P C", box.sync("p"), "VICTIM L S", box.sync("l")])
        before = self.wait_victim(box, VICTIM_CRTC_POS, VICTIM_PAGE1)
        pages = self.pages(box)
        self.assertEqual(pages[:2], (VICTIM_SCREEN, VICTIM_PAGE1))
        self.assertEqual(box.read_mem(0x462, 1), b"\x01")
        self.assertEqual(pages[3][0], VICTIM_POS)
        self.popup(box)
        self.type_word(box, "Haus")
        self.search_and_quit(box, before, "page 1 after the pop-up")
        self.assertEqual(self.pages(box), pages)
        box.keys("Escape")
        self.assertEqual(box.wait_sync("p"), 0)
        box.release()

        box.wait_until(lambda: box.mem.read(box.vga, 8000) == VICTIM_50_ROWS
                       and box.cursor().offset == VICTIM_50_CURSOR
                       and box.read_word(0x44C) == 0x1000, what="VICTIM in 50 rows")
        time.sleep(0.15)
        cursor = box.cursor()
        self.assertEqual((cursor.start, cursor.end), VICTIM_CRTC_SHAPE)
        bios = box.bios_cursor()
        self.popup(box, "Haus")
        box.keys("Return")
        self.wait_question(box)
        box.keys("n")
        box.wait_until(lambda: box.mem.read(box.vga, 8000) == VICTIM_50_ROWS,
                       10, "the 50 rows after the pop-up")
        time.sleep(0.2)
        after = box.cursor()
        self.assertEqual((after.offset, after.start, after.end, after.visible),
                         (cursor.offset, cursor.start, cursor.end, cursor.visible))
        self.assertEqual(box.bios_cursor(), bios)
        box.keys("Escape")
        self.assertEqual(box.wait_sync("l"), 0)


class PageShownThroughTheController(TsrCase):
    """A program that shows page 1 by writing the CRT controller's start
    address itself, the BIOS still naming page 0: the pop-up appears on the
    page shown; with a start address where no page of the BIOS begins, the
    controller shows the BIOS's page during the pop-up. Afterwards both
    pages, the start address, the cursor and the BIOS's page variables (page
    start, page, every page's cursor word) are as they were."""

    def state(self, box):
        video = box.mem.read(box.vga, PAGE1 + 4000)
        return (video[:4000], video[PAGE1:], box._crtc()[2],
                box.read_mem(0x44E, 2), box.read_mem(0x450, 16), box.read_mem(0x462, 1))

    def test_page_by_start_address(self):
        box = self.session()
        box.start(["ZEMTSR", "VICTIM F C", box.sync("f"), "VICTIM G C", box.sync("g")])
        for option, start in (("f", PAGE1 // 2), ("g", PAGE1 // 4)):
            box.wait_until(lambda: box.mem.read(box.vga, PAGE1 + 4000)[PAGE1:] == VICTIM_PAGE1
                           and box._crtc()[2] == start and box.cursor().pos == VICTIM_CRTC_POS,
                           what="VICTIM %s" % option.upper())
            time.sleep(0.15)     # into its INT 16h wait
            before = box.screen_raw(), box.cursor(), box.bios_cursor()
            state = self.state(box)
            self.assertEqual(state[0], VICTIM_SCREEN)
            self.assertEqual((state[3], state[5], box.bios_cursor(0)[0]), (b"\0\0", b"\0", VICTIM_POS))
            if option == "f":
                self.popup(box)
                self.type_word(box, "Haus")
            else:
                self.popup(box, "Haus")     # the word of the pop-up before
            self.search_and_quit(box, before, "VICTIM %s after the pop-up" % option.upper())
            self.assertEqual(self.state(box), state, option)
            box.keys("Escape")
            self.assertEqual(box.wait_sync(option), 0)
            box.release()


class PopupEndWithTheCopyKept(TsrCase):
    """The hit file cannot be created while a later program holds INT 09h:
    the program end leaves the pop-up, the copy stays, and the interrupted
    program gets its screen and cursor back; the copy pops up again and can
    be removed once the later program is gone."""
    PROGRAMS = ("ZEMTSR.COM", "VICTIM.COM", "TSRHOOK.COM")

    def test_hit_file_error_under_a_later_hook(self):
        box = self.session()
        os.mkdir(box.path("HAUS"))
        box.start([box.sync("pre"), "ZEMTSR", "TSRHOOK /H 09", "VICTIM S", box.sync("v"),
                   "TSRHOOK /U 09", "CLS", "ZEMTSR /U", box.sync("removed")])
        box.wait_sync("pre")
        chain_before = box.mcb_chain()
        box.release()
        before = self.wait_victim(box)
        self.popup(box)
        box.keys("F5")
        box.wait_text("Dat", row=E.FIELD_ROW, col=E.TARGET_COL)
        self.type_word(box, "Haus/")
        box.keys("Return")
        self.assertRestored(box, before, "VICTIM's screen after the hit-file error")
        self.assertEqual(box.bios_cursor(), before[2])
        self.popup(box, "Haus/")
        box.keys("F6")
        box.wait_text("Mon", row=E.FIELD_ROW, col=E.TARGET_COL)
        box.keys("BackSpace")
        self.wait_prompt(box, "Haus")
        self.search_and_quit(box, before, "VICTIM's screen after the next pop-up")
        box.keys("Escape")
        self.assertEqual(box.wait_sync("v"), 0)
        self.assertEqual(box.wait_sync("removed"), 0)
        self.assertEqual(box.screen().text(1, 1, 40), REMOVED.ljust(40))
        self.assertEqual(box.mcb_chain(), chain_before)


class CgaSnow(TsrCase):
    """On a CGA every word is moved in a retrace: the banner with the DOS
    prompt under it, and a pop-up over VICTIM started from that prompt that
    gives its screen back exactly."""

    def test_prompt_and_popup_on_cga(self):
        box = self.session({"dosbox": {"machine": "cga"}})
        box.start(["ZEMTSR"])
        s, _ = box.wait_text("C:\\>", row=12, col=1)
        self.assertScreen(s, banner(), wildcard="?")
        box.type("VICTIM")
        box.keys("Return")
        before = self.wait_victim(box)
        self.popup(box)
        self.type_word(box, "Haus")
        self.search_and_quit(box, before, "VICTIM's screen on the CGA")
        box.keys("Escape")
        box.wait_text("C:\\>")
