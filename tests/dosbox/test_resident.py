"""The resident layer in DOSBox: TSRTEST.COM (kernel + manager with a small
pop-up that writes "TSRPOP n" on row 1, waits for a key and puts the screen
back) over TSRWAIT.COM, a program waiting for keys, and at the DOS prompt.
Keys are real key events; ALT+TAB is the hot key."""
import os
import re
import time

import harness as H

EMS, DISK, XMS = "1", "3", "2"      # what TSRTEST /S prints after "store "
IMAGE, TEMP = "ZEMTSR1.$$$", "ZEMTSR2.$$$"


def free_paragraphs(box):
    return sum(m["size"] for m in box.mcb_chain() if m["owner"] == 0)


def report(box):
    text = box.read_file("TSRWAIT.OUT").decode("latin1")
    return dict(line.split(" ", 1) for line in text.strip().split("\r\n"))


class ResidentCase(H.DosBoxTestCase):
    PROGRAMS = ("TSRTEST.COM", "TSRWAIT.COM", "TSRHOOK.COM")

    def setUp(self):
        H.require_programs(self, *self.PROGRAMS)

    def session(self, *programs, **kw):
        """A session with the programs on drive C:."""
        H.require_programs(self, *programs)
        box = self.box(**kw)
        for p in programs:
            box.copy_program(p)
        return box

    def refused(self, box):
        """ALT+TAB changes nothing on the screen."""
        screen = box.screen_raw()
        box.keys("alt+Tab")
        time.sleep(1.5)
        self.assertEqual(box.screen_raw(), screen, "the screen after a refused pop-up")

    def assertUntouched(self, box, sync, keys=("Escape",)):
        """TSRWAIT ends on keys and reports its memory, vectors, PSP, DTA,
        Ctrl-Break setting and CRT controller index unchanged."""
        box.keys(*keys)
        box.wait_sync(sync)
        r = report(box)
        self.assertEqual((r["memory"], r["vectors"], r["psp"], r["dta"], r["break"], r["crtc"]),
                         ("ok",) * 6)
        return r

    def popup(self, box, count, screen=None, cursor=None):
        """ALT+TAB: the pop-up marks row 1; a key closes it and the screen
        and cursor are as before."""
        screen = screen or box.screen_raw()
        cursor = cursor or box.cursor()
        box.keys("alt+Tab")
        box.wait_text("TSRPOP %d" % count, row=1, col=1, timeout=10)
        box.keys("x")
        box.wait_until(lambda: box.screen_raw() == screen, 10,
                       "the screen of before pop-up %d" % count)
        self.assertEqual(repr(box.cursor()), repr(cursor))

    def command(self, box, line):
        """Types a command line at the DOS prompt."""
        box.type(line)
        box.keys("Return")

    def installed(self, tail, **kw):
        """TSRTEST installed, then TSRWAIT waiting for keys (sync "wait"),
        then the batch lines tail(box); returns the session, ready, and the
        free paragraphs of before the installation."""
        box = self.session(*self.PROGRAMS, **kw)
        box.start([box.sync("pre"), "TSRTEST", "TSRWAIT K", box.sync("wait")] + tail(box))
        box.wait_sync("pre")
        free_before = free_paragraphs(box)
        box.release()
        self.wait_ready(box)
        return box, free_before

    def wait_ready(self, box, n=0):
        box.wait_text("READY %d" % n, timeout=15)
        # Give the program time to sit down in its wait.
        time.sleep(0.2)


class PopupAndRestore(ResidentCase):
    """Twenty pop-ups over a program waiting in function 00h, three over one
    polling function 01h and one at the DOS prompt leave everything of the
    interrupted program as it was; removal then frees all memory and the
    store."""

    def check_store(self, ems, program, store):
        box = self.session(*self.PROGRAMS,
                           conf={"dos": {"ems": "true" if ems else "false"}})
        box.copy_program(program, "TSRTEST.COM")
        box.start(["TSRTEST /M > M0.TXT", "TSRWAIT K", box.sync("base"), "TSRTEST",
                   "TSRTEST /S > S.TXT", "TSRTEST /M > M1.TXT",
                   box.sync("inst"),
                   "TSRWAIT K", box.sync("wait"), "TSRWAIT P", box.sync("poll")])
        # Without the copy: what TAB and Ctrl+Alt+TAB give the program.
        self.wait_ready(box)
        box.keys("Tab", "ctrl+alt+Tab", "Escape")
        box.wait_sync("base")
        baseline = report(box)["keys"]
        free_before = free_paragraphs(box)

        self.assertEqual(box.wait_sync("inst"), 0)
        self.assertEqual(box.read_file("S.TXT"), b"store " + store.encode() + b"\r\n")
        # The store is taken from expanded or extended memory ...
        if store != DISK:
            self.assertNotEqual(box.read_file("M1.TXT"), box.read_file("M0.TXT"))
        # The disk store's two files have their full size from the start.
        files = (box.exists(IMAGE), box.exists(TEMP))
        self.assertEqual(files, (store == DISK,) * 2)
        if store == DISK:
            size = os.path.getsize(box.path(IMAGE))
            self.assertEqual(os.path.getsize(box.path(TEMP)), size)

        self.wait_ready(box)
        screen, cursor = box.screen_raw(), box.cursor()
        for n in range(1, 21):
            self.popup(box, n, screen, cursor)
        if store == DISK:
            self.assertEqual([os.path.getsize(box.path(f)) for f in (IMAGE, TEMP)],
                             [size, size])
        box.keys("Tab", "ctrl+alt+Tab", "Escape")
        box.wait_sync("wait")
        r = report(box)
        self.assertEqual(r["keys"], baseline)
        self.assertEqual((r["memory"], r["vectors"], r["psp"], r["dta"], r["break"]),
                         ("ok",) * 5)

        box.release()
        self.wait_ready(box)
        for n in range(21, 24):
            self.popup(box, n)
        box.keys("Escape")
        box.wait_sync("poll")
        r = report(box)
        self.assertEqual(r["keys"], "011B")
        self.assertEqual((r["memory"], r["vectors"], r["psp"], r["dta"], r["break"]),
                         ("ok",) * 5)

        box.release()
        box.wait_text("C:\\>")
        time.sleep(0.3)
        self.popup(box, 24)

        self.command(box, "TSRTEST /U")
        box.wait_text("removed")
        self.command(box, "TSRTEST /M > M2.TXT")
        self.command(box, box.sync("gone"))
        box.wait_sync("gone")
        # ... and given back at removal.
        self.assertEqual(box.read_file("M2.TXT"), box.read_file("M0.TXT"))
        self.assertEqual(free_paragraphs(box), free_before)
        self.assertFalse(box.exists(IMAGE))
        self.assertFalse(box.exists(TEMP))
        # The hot key now reaches nobody.
        box.release()
        box.keys("alt+Tab")
        time.sleep(0.5)
        self.assertIsNone(box.screen().find("TSRPOP"))

    def test_ems_store(self):
        self.check_store(True, "TSRTEST.COM", EMS)

    def test_disk_store(self):
        self.check_store(False, "TSRTEST.COM", DISK)

    def test_xms_store(self):
        H.require_programs(self, "TSRXMS.COM")
        self.check_store(False, "TSRXMS.COM", XMS)


class Removal(ResidentCase):

    def test_removal_refused_and_allowed(self):
        box = self.session(*self.PROGRAMS)
        # TSRHOOK hooks from upper memory: a program loaded after the copy into the
        # memory it swaps keeps it from popping up at all.
        box.start([box.sync("pre"), "TSRTEST", "TSRHOOK /H 09",
                   "TSRTEST /U > U1.TXT", "TSRWAIT K", box.sync("wait"),
                   "TSRHOOK /U 09", "TSRTEST /U > U2.TXT", box.sync("removed"),
                   "TSRTEST", "TSRHOOK /H 05", "TSRTEST /U > U3.TXT", box.sync("int05")])
        box.wait_sync("pre")
        free_before = free_paragraphs(box)
        box.release()
        # Refused: the copy keeps working.
        self.wait_ready(box)
        self.assertEqual(box.read_file("U1.TXT"), b"refused\r\n")
        self.popup(box, 1)
        self.assertUntouched(box, "wait")
        # Once the later program is gone, removal frees everything.
        box.wait_sync("removed")
        self.assertEqual(box.read_file("U2.TXT"), b"removed\r\n")
        self.assertEqual(free_paragraphs(box), free_before)
        # A later hook on INT 05h stands in the way like any other.
        box.wait_sync("int05")
        self.assertEqual(box.read_file("U3.TXT"), b"refused\r\n")

    def test_second_copy_is_found_by_name_through_the_chain(self):
        box = self.session(*self.PROGRAMS)
        box.start([box.sync("pre"), "TSRTEST COPYA", "TSRTEST COPYB",
                   "TSRTEST /F COPYA > F1.TXT", "TSRTEST /F COPYB > F2.TXT",
                   "TSRTEST /F COPYC > F3.TXT", "TSRTEST COPYA > AGAIN.TXT",
                   "TSRTEST /U COPYA > U1.TXT", "TSRTEST /U COPYB > U2.TXT",
                   "TSRTEST /U COPYA > U3.TXT", "TSRTEST /F COPYA > F4.TXT",
                   box.sync("end")])
        box.wait_sync("pre")
        free_before = free_paragraphs(box)
        box.wait_sync("end")
        chain = b"chain: COPYB COPYA\r\n"
        self.assertEqual(box.read_file("F1.TXT"), b"found\r\n" + chain)
        self.assertEqual(box.read_file("F2.TXT"), b"found\r\n" + chain)
        self.assertEqual(box.read_file("F3.TXT"), b"not found\r\n" + chain)
        self.assertEqual(box.read_file("AGAIN.TXT"), b"already installed\r\n")
        # The older copy is covered by the newer one's hooks.
        self.assertEqual(box.read_file("U1.TXT"), b"refused\r\n")
        self.assertEqual(box.read_file("U2.TXT"), b"removed\r\n")
        self.assertEqual(box.read_file("U3.TXT"), b"removed\r\n")
        self.assertEqual(box.read_file("F4.TXT"), b"not found\r\nchain:\r\n")
        self.assertEqual(free_paragraphs(box), free_before)

    def test_program_end_inside_the_popup_removes_the_copy(self):
        # The program's end (Q) and a divide fault (Z) inside the pop-up.
        for key in ("q", "z"):
            with self.subTest(key=key):
                box = self.session(*self.PROGRAMS)
                box.start([box.sync("pre"), "TSRTEST", "TSRWAIT K", box.sync("wait"),
                           "TSRTEST /F TSRTEST > F.TXT", box.sync("end")])
                box.wait_sync("pre")
                free_before = free_paragraphs(box)
                box.release()
                self.wait_ready(box)
                box.keys("alt+Tab")
                box.wait_text("TSRPOP 1", row=1, col=1, timeout=10)
                box.keys(key)
                # The interrupted program goes on.
                time.sleep(0.5)
                box.keys("Tab", "Escape")
                box.wait_sync("wait")
                r = report(box)
                self.assertEqual(r["keys"], "0F09 011B")
                self.assertEqual((r["memory"], r["psp"], r["dta"], r["break"]), ("ok",) * 4)
                # The copy's hooks are gone from the vector table it gave back.
                self.assertEqual(r["vectors"], "0005 0008 0009 0010 0013 0016 0025 0026 0028")
                box.wait_sync("end")
                self.assertEqual(box.read_file("F.TXT"), b"not found\r\nchain:\r\n")
                self.assertEqual(free_paragraphs(box), free_before)
                box.stop()

    def test_program_end_inside_a_popup_that_cannot_be_released(self):
        # A later program holds INT 09h: the copy stays, the pop-up is left
        # with the interrupted program's screen and cursor back and without
        # the file it had open, again and again.
        box = self.session(*self.PROGRAMS)
        box.start(["TSRTEST", "TSRHOOK /H 09", "TSRWAIT K", box.sync("wait")])
        self.wait_ready(box)
        screen, cursor = box.screen_raw(), box.cursor()
        for n in range(1, 4):
            box.keys("alt+Tab")
            box.wait_text("TSRPOP %d H5" % n, row=1, col=1, timeout=10)
            box.keys("q")
            box.wait_until(lambda: box.screen_raw() == screen, 10, "the screen of before")
            self.assertEqual(repr(box.cursor()), repr(cursor))
            time.sleep(0.5)
        r = self.assertUntouched(box, "wait", ("Tab", "Escape"))
        self.assertEqual(r["keys"], "0F09 011B")


class Chaining(ResidentCase):

    def test_hooked_services_return_what_the_previous_handlers_gave(self):
        H.require_programs(self, "TSRINT.COM")
        box = self.box()
        for p in self.PROGRAMS + ("TSRINT.COM",):
            box.copy_program(p)
        box.start(["TSRINT > BEFORE.TXT", "TSRTEST", "TSRINT > AFTER.TXT",
                   box.sync("end")])
        box.wait_sync("end")
        before = box.read_file("BEFORE.TXT")
        # INT 25h leaves the caller's flags word on the stack.
        self.assertTrue(before.startswith(b"int25 0002 "), before)
        self.assertEqual(box.read_file("AFTER.TXT"), before)


class TickInKeyboardInterrupt(ResidentCase):

    def test_popup_started_by_a_tick_due_during_a_key_event_gets_keys(self):
        # KEYHOLD makes every keyboard interrupt wait with interrupts disabled
        # until a timer tick is due, and leaves the timer as the only way to
        # start the pop-up: the tick must not start it before the keyboard
        # interrupt has been acknowledged.
        box = self.box()
        box.copy_program("TSRTEST.COM")
        box.copy_program("KEYHOLD.COM", src=H.asm_program("keyhold"))
        box.start(["TSRTEST", "KEYHOLD", box.sync("end")])
        box.wait_text("HOLDING", timeout=15)
        time.sleep(0.2)
        screen, cursor = box.screen_raw(), box.cursor()
        for n in range(1, 4):
            self.popup(box, n, screen, cursor)
        box.keys("Escape")
        self.assertEqual(box.wait_sync("end"), 0)


class DiskStore(ResidentCase):

    def test_deleted_image_file_makes_the_hot_key_only_ring(self):
        # The copy's standard output goes to LOG.TXT: the refusal tone must
        # not be written there. Removal then works without the image.
        box = self.session(*self.PROGRAMS, conf={"dos": {"ems": "false"}})
        box.start([box.sync("pre"), "TSRTEST > LOG.TXT", "TSRWAIT K", box.sync("wait"),
                   "TSRTEST /U > U.TXT", box.sync("u")])
        box.wait_sync("pre")
        free_before, ivt_before = free_paragraphs(box), box.ivt()
        box.release()
        self.wait_ready(box)
        self.popup(box, 1)
        os.remove(box.path(IMAGE))
        self.refused(box)
        r = self.assertUntouched(box, "wait", ("Tab", "Escape"))
        self.assertEqual(r["keys"], "0F09 011B")
        self.assertEqual(box.read_file("LOG.TXT"), b"")
        box.wait_sync("u")
        self.assertEqual(box.read_file("U.TXT"), b"removed\r\n")
        self.assertEqual(free_paragraphs(box), free_before)
        self.assertEqual(box.ivt(), ivt_before)
        self.assertEqual((box.exists(IMAGE), box.exists(TEMP)), (False, False))

    def test_exchange_failing_before_memory_is_overwritten_is_refused(self):
        # The exchange file cut short, then the image file: the pop-up is
        # refused, nothing is created and the interrupted program goes on
        # untouched; with the exchange file whole again the pop-up works,
        # and a copy whose image is short can still be removed.
        box = self.session(*self.PROGRAMS, conf={"dos": {"ems": "false"}})
        box.start([box.sync("pre"), "TSRTEST", "TSRWAIT K", box.sync("wait"),
                   "TSRWAIT K", box.sync("short"), "TSRTEST /U > U.TXT", box.sync("u")])
        box.wait_sync("pre")
        free_before = free_paragraphs(box)
        box.release()
        self.wait_ready(box)
        files = sorted(box.files())
        temp = box.read_file(TEMP)
        box.write_file(TEMP, temp[:-1])
        self.refused(box)
        self.assertEqual(sorted(box.files()), files)
        box.write_file(TEMP, temp)
        self.popup(box, 1)
        self.assertUntouched(box, "wait")

        box.release()
        self.wait_ready(box)
        with open(box.path(IMAGE), "r+b") as f:
            f.truncate(os.path.getsize(box.path(IMAGE)) - 1)
        self.refused(box)
        self.assertUntouched(box, "short")
        box.wait_sync("u")
        self.assertEqual(box.read_file("U.TXT"), b"removed\r\n")
        self.assertEqual(free_paragraphs(box), free_before)
        self.assertEqual((box.exists(IMAGE), box.exists(TEMP)), (False, False))

    def test_a_disk_filled_during_the_popup_does_not_stop_the_exchange(self):
        # The pop-up fills the swap files' drive (a FAT image) up to less
        # than a swap file needs: the exchange back only overwrites the
        # files in place.
        box = self.session(*self.PROGRAMS, conf={"dos": {"ems": "false"}})
        with open(box.path("FAT.IMG"), "wb") as f:
            f.write(H.fat12_image({}))
        box.start(["IMGMOUNT A %s -t floppy" % box.path("FAT.IMG"), "TSRTEST /D A",
                   "TSRWAIT K", box.sync("wait"), "DIR A: > DIR.TXT", box.sync("dir")])
        self.wait_ready(box)
        screen = box.screen_raw()
        box.keys("alt+Tab")
        box.wait_text("TSRPOP 1", row=1, col=1, timeout=10)
        box.keys("f")
        box.wait_until(lambda: box.screen_raw() == screen, 20, "the screen of before")
        self.assertUntouched(box, "wait")
        box.wait_sync("dir")
        listing = box.read_file("DIR.TXT").decode().lower().replace(",", "")
        free, size = (int(re.search(p, listing).group(1)) for p in
                      (r"(\d+) bytes free", r"zemtsr1 +\$\$\$ +(\d+)"))
        self.assertLess(free, size)

    def test_an_image_that_cannot_go_out_retires_the_copy(self):
        # A directory in the way of the file the image goes back into: the
        # interrupted program gets its memory back from the other file and
        # goes on untouched, the copy says so on the last row and retires:
        # no more pop-ups, no files, and a removal run frees it.
        box, free_before = self.installed(lambda box: ["TSRTEST /U > U.TXT", box.sync("u")],
                                          conf={"dos": {"ems": "false"}})
        box.keys("alt+Tab")
        box.wait_text("TSRPOP 1", row=1, col=1, timeout=10)
        os.remove(box.path(IMAGE))
        os.mkdir(box.path(IMAGE))
        box.keys("x")
        box.wait_text("Error writing the swap file: pop-ups switched off.", row=25, col=3)
        os.rmdir(box.path(IMAGE))
        self.assertFalse(box.exists(TEMP))
        self.refused(box)
        self.assertUntouched(box, "wait")
        box.wait_sync("u")
        self.assertEqual(box.read_file("U.TXT"), b"removed\r\n")
        self.assertEqual(free_paragraphs(box), free_before)


class GraphicsScreen(ResidentCase):

    def test_no_exchange_over_a_graphics_screen(self):
        # ALT+TAB over mode 13h runs no pop-up: the next one, at the prompt,
        # is the first.
        box = self.session("TSRTEST.COM", "GFX13.COM", conf={"dos": {"ems": "false"}})
        box.start(["TSRTEST", "GFX13", box.sync("gfx")])
        box.wait_until(lambda: box.read_mem(0x449, 1) == b"\x13", what="mode 13h")
        time.sleep(0.2)
        temp = box.read_file(TEMP)
        box.keys("alt+Tab")
        time.sleep(1.0)
        self.assertEqual(box.read_file(TEMP), temp)
        box.keys("Escape")
        self.assertEqual(box.wait_sync("gfx"), 0)
        report_ = dict(l.split(" ", 1) for l in
                       box.read_file("GFX13.OUT").decode().split("\r\n") if l)
        self.assertEqual(report_["pixels"], "ok")
        box.release()
        box.wait_text("C:\\>")
        time.sleep(0.3)
        self.popup(box, 1)


class WhenAPopupMayStart(ResidentCase):

    def test_popup_waits_for_the_end_of_a_hardware_interrupt(self):
        # TICKSPIN's own INT 08h handler calls INT 16h before chaining on,
        # and the program itself calls neither DOS nor INT 16h: a pop-up
        # started from that call would run inside IRQ 0 before its
        # end-of-interrupt, with the timer and the keyboard dead.
        box = self.session("TSRTEST.COM", "TICKSPIN.COM")
        box.start(["TSRTEST", "TICKSPIN", box.sync("end")])
        self.wait_ready(box)
        screen, cursor = box.screen_raw(), box.cursor()
        box.keys("alt+Tab")
        box.wait_text("TSRPOP 1", row=1, col=1, timeout=10)
        ticks = box.read_word(0x46C)
        time.sleep(0.5)
        self.assertNotEqual(box.read_word(0x46C), ticks, "the timer stands still")
        box.keys("x")
        box.wait_until(lambda: box.screen_raw() == screen, 10, "the screen of before")
        self.assertEqual(repr(box.cursor()), repr(cursor))
        box.keys("Escape")
        self.assertEqual(box.wait_sync("end"), 0)

    def dos_flag(self, flag, version):
        box = self.session("TSRTEST.COM", "DOSFLAG.COM")
        box.start(["VER SET " + version, "TSRTEST", "DOSFLAG " + flag, box.sync("end")])
        self.wait_ready(box)
        screen = box.screen_raw()
        box.keys("alt+Tab")
        time.sleep(3)
        self.assertEqual(box.screen_raw(), screen, "a pop-up while DOS is busy")
        return box

    def test_request_waits_while_dos_is_busy(self):
        # No pop-up while DOS runs a call (InDOS) or handles a critical
        # error; the hot key was pressed more than its 36 ticks before DOS
        # became free, and the request has waited without ageing: it pops up
        # once DOS is free, with no second hot key.
        for flag, version in (("I", "5 0"), ("C", "6 22"), ("C", "7 10"), ("C", "3 30")):
            with self.subTest(flag=flag, version=version):
                box = self.dos_flag(flag, version)
                box.keys("x")
                box.wait_text("TSRPOP 1", row=1, col=1, timeout=10)
                box.keys("x")
                box.wait_text("READY 1", timeout=10)
                box.keys("Escape")
                self.assertEqual(box.wait_sync("end"), 0)
                box.stop()

    def test_no_popup_over_a_program_loaded_after_the_copy(self):
        # TSRHOOK stays resident in the memory the copy would swap out: it
        # must not be swapped out while DOS or the BIOS may call it. Once it
        # is gone, the pop-up works.
        box = self.session(*self.PROGRAMS)
        box.start(["TSRTEST", "TSRHOOK 1C", "TSRWAIT K", box.sync("refused"),
                   "TSRHOOK /U 1C", "TSRWAIT K", box.sync("allowed")])
        self.wait_ready(box)
        self.refused(box)
        self.assertUntouched(box, "refused")
        box.release()
        self.wait_ready(box)
        self.popup(box, 1)
        box.keys("Escape")
        box.wait_sync("allowed")


class DeviceInterrupts(ResidentCase):

    def test_device_interrupts_are_masked_during_the_popup(self):
        # IRQHOOK's handler of IRQ 3 lies in the memory the pop-up swaps
        # out; IRQ 5 and 12 lead elsewhere, to drivers that might call into
        # that memory. All are masked while the pop-up runs, the timer, the
        # keyboard, the cascade and the disks (IRQ 0, 1, 2, 6, 14, 15) are
        # left as they were, and everything is unmasked again afterwards.
        box = self.session("TSRTEST.COM", "IRQHOOK.COM")
        box.start(["TSRTEST", "IRQHOOK", box.sync("end")])
        self.wait_ready(box)
        screen = box.screen_raw()
        box.keys("alt+Tab")
        s, _ = box.wait_text("TSRPOP 1 ", row=1, col=1, timeout=10)
        popup = int(s.text(1, 1, 30).split("M")[1][:4], 16)
        box.keys("x")
        box.wait_until(lambda: box.screen_raw() == screen, 10, "the screen of before")
        box.keys("Escape")
        box.wait_sync("end")
        after = int(box.read_file("IRQHOOK.OUT").split()[1], 16)
        self.assertEqual(after & 0x2810, 0, "%04X after the pop-up" % after)
        self.assertEqual(popup & 0x2810, 0x2810, "%04X during the pop-up" % popup)
        self.assertEqual(popup & 0x47C0, after & 0x47C0, "%04X during, %04X after" % (popup, after))


class RunningDma(ResidentCase):

    def test_no_popup_while_dma_runs_through_the_region(self):
        # DMAPLAY plays its own buffer through auto-initialised DMA: a
        # pop-up would swap that memory out under the transfer. Refused,
        # and the pop-up works once the sound has stopped.
        box = self.session("TSRTEST.COM", "DMAPLAY.COM", "TSRWAIT.COM",
                           conf={"sblaster": {"sbtype": "sb16", "sbbase": "220", "irq": "7",
                                              "dma": "1", "hdma": "5"}})
        box.start(["TSRTEST", "DMAPLAY", box.sync("play"), "TSRWAIT K", box.sync("wait")])
        self.wait_ready(box)
        self.refused(box)
        box.keys("Escape")
        self.assertEqual(box.wait_sync("play"), 0)
        box.release()
        self.wait_ready(box)
        self.popup(box, 1)
        self.assertUntouched(box, "wait")


class LaterHooksOutsideTheRegion(ResidentCase):

    def test_a_dos_hook_loaded_high_after_the_copy_sees_the_popups_calls(self):
        # TSRHOOK /C counts the DOS opens passing its INT 21h hook in upper
        # memory: the pop-up's open of TSRTEST.COM passes it (EMS store, so
        # the exchange itself opens nothing).
        box = self.session(*self.PROGRAMS)
        box.start(["TSRTEST", "TSRHOOK /C 21", "TSRWAIT K", box.sync("wait")])
        self.wait_ready(box)
        seg, off = box.ivt()[0x21]
        self.assertGreaterEqual(seg, 0xA000)
        self.assertEqual(box.read_mem(seg * 16 + off, 3), b"\x80\xFC\x3D")
        opens = box.read_word(seg * 16 + 0x5A)
        screen = box.screen_raw()
        box.keys("alt+Tab")
        box.wait_text("TSRPOP 1", row=1, col=1, timeout=10)
        self.assertEqual(box.read_word(seg * 16 + 0x5A), opens + 1)
        box.keys("x")
        box.wait_until(lambda: box.screen_raw() == screen, 10, "the screen of before")
        self.assertUntouched(box, "wait")


class RunsThatDoNotStay(ResidentCase):

    def test_a_run_that_does_not_go_resident_leaves_the_mouse_alone(self):
        box = self.session("TSRTEST.COM", "MOUSEPOS.COM", keyboard=False)  # no X pointer
        box.start(["MOUSEPOS S", "TSRTEST /F NONE > F.TXT", "TSRTEST /U > U.TXT",
                   "MOUSEPOS G", box.sync("end")])
        box.wait_sync("end")
        self.assertEqual(box.read_file("U.TXT"), b"not installed\r\n")
        self.assertEqual(box.read_file("MOUSEPOS.OUT"), b"pos 100 80\r\n")

    def test_the_resident_copy_keeps_no_environment_block(self):
        box = self.session("TSRTEST.COM")
        box.start(["TSRTEST", box.sync("inst")])
        box.wait_sync("inst")
        chain = box.mcb_chain()
        psp = [m for m in chain if m["name"] == "TSRTEST"][0]["seg"] + 1
        self.assertEqual([m["name"] for m in chain if m["owner"] == psp], ["TSRTEST"])
        self.assertEqual(box.read_word(psp * 16 + 0x2C), 0)
