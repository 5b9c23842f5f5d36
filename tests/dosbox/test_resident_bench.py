"""Figures of the resident layer for the README, not tests: run with
ZEM_BENCH=1. Prints the memory TSRTEST keeps between pop-ups (its memory
control block, PSP included) with its make-up from the link map, and the
pop-up latency (ALT+TAB sent to the pop-up's mark on the screen) with the EMS
and the disk store at a fixed cycles setting."""
import os
import re
import statistics
import subprocess
import time
import unittest

import harness as H

CYCLES = "fixed 20000"


@unittest.skipUnless(os.environ.get("ZEM_BENCH"), "benchmark: set ZEM_BENCH=1")
class ResidentFigures(H.DosBoxTestCase):

    def setUp(self):
        H.require_programs(self, "TSRTEST.COM", "TSRWAIT.COM")

    def symbols(self):
        text = open(H.dos_path("TSRTEST.COM.map")).read()
        out = {}
        for name in ("__startup_end", "Ks", "Kd", "SwapRegionStart", "__kernel_end"):
            m = re.search(r"^\s+0x([0-9a-f]+)\s+(?:%s)\b" % re.escape(name), text, re.M)
            out[name] = int(m.group(1), 16)
        return out

    def test_resident_size_and_latency(self):
        sym = self.symbols()
        results = {}
        for ems in ("true", "false"):
            box = self.box(conf={"dos": {"ems": ems}, "cpu": {"cycles": CYCLES}})
            box.copy_program("TSRTEST.COM")
            box.copy_program("TSRWAIT.COM")
            box.start(["TSRTEST", "TSRWAIT K"])
            box.wait_text("READY 0", timeout=20)
            time.sleep(0.5)
            blocks = [m for m in box.mcb_chain() if m["name"] == "TSRTEST"]
            paras = blocks[0]["size"]
            screen = box.screen_raw()
            times = []
            for n in range(1, 11):
                mark = H.cp437("TSRPOP %d" % n)
                t0 = time.perf_counter()
                subprocess.run(["xdotool", "key", "alt+Tab"], env=box.env, check=True)
                while box.screen_raw()[0:2 * len(mark):2] != mark:
                    pass
                times.append(time.perf_counter() - t0)
                box.keys("x")
                box.wait_until(lambda: box.screen_raw() == screen, 20, "restore")
            results[ems] = (paras, statistics.median(times), min(times), max(times))
        paras = results["true"][0]
        print("\nresident block: %d paragraphs = %d bytes (PSP included)" % (paras, paras * 16))
        layout = open(os.path.join(H.BUILD_DIR, "generated/resident/kernel/kernel_layout.h")).read()
        kd_size = int(re.search(r"#define KD_SIZE (0x[0-9a-f]+)", layout).group(1), 16)
        # The kernel stack lies from PSP offset 5Ch to Ks, over the PSP's
        # file control blocks, command tail and the start-up block.
        print("  PSP 256, then up to the kernel %d (kernel stack %d from PSP offset 5Ch, "
              "over the start-up block of %d), kernel state %d, KernelData %d, "
              "kernel code %d, padding %d" % (
                  sym["Ks"] - 0x100, sym["Ks"] - 0x5C, sym["__startup_end"] - 0x100,
                  sym["Kd"] - sym["Ks"], kd_size, sym["__kernel_end"] - sym["Kd"] - kd_size,
                  sym["SwapRegionStart"] - sym["__kernel_end"]))
        t0 = time.perf_counter()
        for _ in range(10):
            subprocess.run(["xdotool", "key", "shift"], env=box.env, check=True)
        print("  (one xdotool key call alone takes %.0f ms)" % (
            (time.perf_counter() - t0) * 100))
        for ems, name in (("true", "EMS"), ("false", "disk")):
            p, med, lo, hi = results[ems]
            print("latency %s (cycles %s): median %.0f ms, min %.0f, max %.0f" % (
                name, CYCLES, med * 1000, lo * 1000, hi * 1000))
