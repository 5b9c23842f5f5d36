#!/usr/bin/python3
"""cpack -G DEB: the Debian package holds the programs and data under /usr,
declares its library dependencies, names the dictionary's origin and licence
in its copyright file, passes lintian, carries stripped programs, and the
zem it carries (unpacked with dpkg-deb -x, not installed) looks words up
from an empty directory. The DOS archive (target dos_zip) follows the
FreeDOS package layout.

    test_package.py BUILD_DIR VERSION
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build"
VERSION = sys.argv[2] if len(sys.argv) > 2 else "1.0.0"
FILES = ["./usr/bin/zem", "./usr/share/zem/ZEM.CFG", "./usr/share/zem/ZEM.DIC",
         "./usr/share/zem/syshelp.Hlp", "./usr/share/zem/HANDBUCH.TXT",
         "./usr/share/zem/zem-headwords", "./usr/share/man/man1/zem.1.gz",
         "./usr/share/doc/zem/copyright", "./usr/share/doc/zem/changelog.gz",
         "./usr/share/bash-completion/completions/zem",
         "./usr/share/zsh/vendor-completions/_zem",
         "./usr/share/fish/vendor_completions.d/zem.fish",
         "./usr/bin/dictconv", "./usr/share/man/man1/dictconv.1.gz"]
PROGRAMS = ["zem", "dictconv"]

if os.path.isfile(os.path.join(BUILD, "host", "zemtsr")):
    FILES += ["./usr/bin/zemtsr", "./usr/share/man/man1/zemtsr.1.gz",
              "./usr/share/bash-completion/completions/zemtsr",
              "./usr/share/zsh/vendor-completions/_zemtsr",
              "./usr/share/fish/vendor_completions.d/zemtsr.fish"]
    PROGRAMS.append("zemtsr")


def cache_value(name):
    with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith(name + ":"):
                return line.rstrip("\n").split("=", 1)[1]
    return None


def unstripped_sections(path):
    """The symbol, debug and compiler-note sections readelf finds in an
    ELF file."""
    out = subprocess.run(["readelf", "-SW", path], capture_output=True, text=True,
                         check=True).stdout
    return sorted(set(re.findall(r"\] (\.symtab|\.debug_\w+|\.comment)\b", out)))


class DebianPackage(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        if not cache_value("ZEM_MAINTAINER"):
            raise unittest.SkipTest("no maintainer known to the build (-DZEM_MAINTAINER=...)")
        cls.tmp = tempfile.mkdtemp(prefix="zem-package-")
        r = subprocess.run(["cpack", "-G", "DEB", "--config",
                            os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.tmp],
                           capture_output=True, text=True, cwd=BUILD)
        debs = glob.glob(os.path.join(cls.tmp, "*.deb"))
        if r.returncode != 0 or len(debs) != 1:
            raise AssertionError("cpack failed:\n" + r.stdout + r.stderr)
        cls.deb = debs[0]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def dpkg_deb(self, *args):
        r = subprocess.run(["dpkg-deb"] + list(args), capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout

    def test_file_list(self):
        self.assertEqual(os.path.basename(self.deb), "zem_%s_%s.deb" % (
            VERSION, subprocess.check_output(["dpkg", "--print-architecture"], text=True).strip()))
        entries = [l.split()[-1] for l in self.dpkg_deb("-c", self.deb).splitlines()]
        files = [e for e in entries if not e.endswith("/")]
        for f in FILES:
            self.assertIn(f, files)
        for e in entries:
            self.assertTrue(e.startswith("./usr/"), e)  # nothing outside /usr

    def test_control(self):
        fields = {}
        description = []
        for line in self.dpkg_deb("-f", self.deb, "Package", "Version", "Depends",
                                  "Section", "Maintainer", "Description").splitlines():
            if line.startswith(" "):
                description.append(line)
            elif ": " in line:
                key, value = line.split(": ", 1)
                fields[key] = value
        self.assertEqual(fields["Package"], "zem")
        self.assertEqual(fields["Maintainer"], cache_value("ZEM_MAINTAINER"))
        self.assertGreater(len(description), 3)
        for line in description:
            self.assertLessEqual(len(line), 80, line)
        self.assertEqual(fields["Version"], VERSION)
        self.assertEqual(fields["Section"], "text")
        self.assertIn("libc6", fields["Depends"])
        self.assertIn("libtinfo6", fields["Depends"])  # loaded at run time
        self.assertNotIn("ncurses", fields["Depends"])

    def test_lintian_finds_no_error_or_warning(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian not installed")
        r = subprocess.run(["lintian", "--fail-on", "error,warning", "--pedantic", self.deb],
                           capture_output=True, text=True)
        tags = [l for l in r.stdout.splitlines() if l[:2] in ("E:", "W:")]
        self.assertEqual((r.returncode, tags), (0, []), r.stdout + r.stderr)

    def test_programs_are_stripped_and_documents_compressed(self):
        root = os.path.join(self.tmp, "stripped")
        self.dpkg_deb("-x", self.deb, root)
        for program in PROGRAMS:
            self.assertEqual(unstripped_sections(os.path.join(root, "usr/bin", program)), [],
                             program)
        for gz in ["usr/share/doc/zem/changelog.gz"] + [
                f[2:] for f in FILES if f.endswith(".1.gz")]:
            with open(os.path.join(root, gz), "rb") as f:
                head = f.read(10)
            # gzip -n: no file name (flag byte 3) and no time stamp (bytes 4-7)
            self.assertEqual((head[:2], head[3], head[4:8]), (b"\x1f\x8b", 0, b"\0\0\0\0"), gz)

    def test_unpacked_zem_works_and_names_the_data(self):
        root = os.path.join(self.tmp, "root")
        self.dpkg_deb("-x", self.deb, root)
        with open(os.path.join(root, "usr/share/doc/zem/copyright")) as f:
            copyright_text = f.read()
        self.assertIn("trans-de-en", copyright_text)
        self.assertIn("License: GPL-2+", copyright_text)
        self.assertIn("Files: usr/share/zem/ZEM.DIC", copyright_text)
        empty = os.path.join(self.tmp, "empty")
        os.makedirs(empty)
        env = {k: v for k, v in os.environ.items() if k != "XDG_CONFIG_HOME"}
        env["HOME"] = empty
        r = subprocess.run([os.path.join(root, "usr/bin/zem"), "-n", "1", "Haus"], cwd=empty,
                           env=env, capture_output=True, stdin=subprocess.DEVNULL)
        # the basic entry, with the labels and forms the converter keeps
        self.assertEqual((r.returncode, r.stdout.split(b" ")[0].strip(), r.stderr),
                         (0, b"house=Haus/", b""))


class DosArchive(unittest.TestCase):
    """FreeDOS conventions beyond the layout: text files with CR LF, an LSM
    of Begin3 ... End with the fields a FreeDOS package carries, lines of at
    most 80 characters."""
    LSM_FIELDS = ["Title", "Version", "Entered-date", "Description", "Keywords", "Author",
                  "Maintained-by", "Platforms", "Copying-policy"]

    def setUp(self):
        self.path = os.path.join(BUILD, "zem-%s-dos.zip" % VERSION)
        if not os.path.isfile(self.path):
            self.skipTest("no DOS build")
        self.zip = zipfile.ZipFile(self.path)
        self.addCleanup(self.zip.close)

    def test_text_files_have_dos_line_ends(self):
        # (the layout and the names: tests/dosbox/test_distribution.py)
        for name in ("APPINFO/ZEM.LSM", "BIN/ZEM.CFG", "DOC/ZEM/HANDBUCH.TXT",
                     "DOC/ZEM/COPYING.TXT"):
            data = self.zip.read(name)
            self.assertTrue(data.endswith(b"\r\n"), name)
            self.assertNotIn(b"\n", data.replace(b"\r\n", b""), name + ": a bare LF")

    def test_lsm(self):
        lines = self.zip.read("APPINFO/ZEM.LSM").decode("ascii").split("\r\n")
        self.assertEqual((lines[0], lines[-2], lines[-1]), ("Begin3", "End", ""))
        fields = {}
        for line in lines[1:-2]:
            self.assertLessEqual(len(line), 80, line)
            if not line.startswith(" "):
                key, value = line.split(":", 1)
                fields[key] = value.strip()
        for key in self.LSM_FIELDS:
            self.assertTrue(fields.get(key), key)
        self.assertEqual(fields["Version"], VERSION)
        self.assertRegex(fields["Entered-date"], r"^\d{4}-\d{2}-\d{2}$")
        self.assertLessEqual(len(fields["Description"]), 80)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
