#!/usr/bin/python3
"""cpack -G DEB: the Debian package holds the programs and data under /usr,
declares its library dependencies, names the dictionary's origin and licence
in its copyright file, and the zem it carries (unpacked with dpkg-deb -x, not
installed) looks words up from an empty directory.

    test_package.py BUILD_DIR VERSION
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build"
VERSION = sys.argv[2] if len(sys.argv) > 2 else "1.0.0"
FILES = ["./usr/bin/zem", "./usr/share/zem/ZEM.CFG", "./usr/share/zem/ZEM.DIC",
         "./usr/share/zem/syshelp.Hlp", "./usr/share/zem/HANDBUCH.TXT",
         "./usr/share/man/man1/zem.1", "./usr/share/doc/zem/copyright",
         "./usr/bin/dictconv", "./usr/share/man/man1/dictconv.1"]

if os.path.isfile(os.path.join(BUILD, "host", "zemtsr")):
    FILES += ["./usr/bin/zemtsr", "./usr/share/man/man1/zemtsr.1"]


class DebianPackage(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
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
        for line in self.dpkg_deb("-f", self.deb, "Package", "Version", "Depends",
                                  "Section", "Description").splitlines():
            if ": " in line:
                key, value = line.split(": ", 1)
                fields[key] = value
        self.assertEqual(fields["Package"], "zem")
        self.assertEqual(fields["Version"], VERSION)
        self.assertEqual(fields["Section"], "text")
        self.assertIn("libc6", fields["Depends"])
        self.assertIn("libncursesw6", fields["Depends"])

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


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
