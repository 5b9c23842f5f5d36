"""The DOS distribution archive (target dos_zip, FreeDOS package layout):
unpacked onto drive C:, ZEM.COM runs from its BIN folder and searches the
dictionary the archive carries."""
import glob
import os
import sys
import zipfile

import harness as H

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import zem_expect as E  # noqa: E402

LAYOUT = ["APPINFO/ZEM.LSM", "BIN/ZEM.COM", "BIN/ZEMTSR.COM", "BIN/ZEM.CFG", "BIN/ZEM.DIC",
          "BIN/SYSHELP.HLP", "DOC/ZEM/HANDBUCH.TXT", "DOC/ZEM/COPYING.TXT"]


class DistributionArchive(H.DosBoxTestCase):

    def archive(self):
        H.require_programs(self, "ZEM.COM", "ZEMTSR.COM")
        found = glob.glob(os.path.join(H.BUILD_DIR, "zem-*-dos.zip"))
        self.assertEqual(len(found), 1, "the build makes one DOS archive (target dos_zip)")
        return zipfile.ZipFile(found[0])

    def test_layout(self):
        with self.archive() as z:
            names = [n for n in z.namelist() if not n.endswith("/")]
            self.assertEqual(sorted(names), sorted(LAYOUT))
            lsm = z.read("APPINFO/ZEM.LSM").decode("ascii")
            self.assertTrue(lsm.startswith("Begin3\r\n") and lsm.endswith("End\r\n"), lsm)
            for field in ("Title:", "Version:", "Entered-date:", "Description:",
                          "Copying-policy:"):
                self.assertIn("\r\n" + field, lsm)
            self.assertIn(b"GPL-2+", z.read("DOC/ZEM/COPYING.TXT"))
            for name in LAYOUT:
                base = name.rsplit("/", 1)[-1]
                stem, _, ext = base.partition(".")
                self.assertTrue(len(stem) <= 8 and len(ext) <= 3 and base == base.upper(), name)

    def test_zem_runs_from_the_unpacked_archive(self):
        box = self.box()
        with self.archive() as z:
            z.extractall(box.dir)
            dictionary = z.read("BIN/ZEM.DIC")
        entries = dictionary.count(b"\r")
        box.start(["CD \\BIN", box.sync("before"), "ZEM.COM", box.sync("end"), "exit"])
        box.wait_sync("before")
        box.release()
        box.wait_text(" Suchwort : ", row=E.FIELD_ROW)
        box.type("Haus/")
        box.wait_text("Haus/", row=E.FIELD_ROW, col=E.FIELD_COL)
        box.keys("Return")
        # the hits fill a window or more (long entries take two rows): the
        # first one is the basic entry; a key turns each full window
        first = None
        for _ in range(10):
            s = box.wait_until(lambda: (box.screen().find(E.QUESTION)
                                        or box.screen().find(E.PAUSE))
                               and box.screen(), what="hits")
            first = first or s.text(E.OUT_TOP, E.OUT_LEFT, E.OUT_WIDTH).rstrip()
            if s.find(E.QUESTION):
                break
            top = s.text(E.OUT_TOP, E.OUT_LEFT, E.OUT_WIDTH)
            box.keys("Return")
            box.wait_until(lambda: box.screen().find(E.QUESTION)
                           or box.screen().text(E.OUT_TOP, E.OUT_LEFT, E.OUT_WIDTH) != top,
                           what="the next window of hits")
        self.assertEqual(s.text(E.INFO_ROW, E.COUNT_COL).rstrip(" \u2551"), E.COUNT % entries)
        self.assertTrue(first.startswith("house=Haus/"), first)
        box.keys("n")
        self.assertEqual(box.wait_sync("end"), 0)
