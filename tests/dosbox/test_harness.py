"""Self-test of the harness with its own probe program (asm/probe.S)."""
import harness as H


def probe_cell(i):
    return i & 0xFF, ((i & 0xFF) + (i >> 8)) & 0xFF ^ 0x5A


class HarnessSelfTest(H.DosBoxTestCase):

    def run_probe(self, box, keys):
        box.copy_program("PROBE.COM", src=H.asm_program("probe"))
        ivt_before = None
        box.start(["PROBE.COM", box.sync("end"), "exit"])
        ivt_before = box.ivt()
        screen, pos = box.wait_text("☺☻♥", row=1)
        self.assertEqual(pos, (1, 2))
        # The probe may still be filling the screen: wait for its last cell.
        want = bytes(b for i in range(2000) for b in probe_cell(i))
        try:
            box.wait_until(lambda: box.screen_raw() == want, 10, "the probe's screen")
        except H.HarnessError:
            pass  # the cell-by-cell check below names the first wrong cell
        screen = box.screen()
        for i in range(2000):
            ch, at = probe_cell(i)
            r, c = i // 80 + 1, i % 80 + 1
            self.assertEqual((screen.char(r, c), screen.attr(r, c)), (ch, at), (r, c))
        cur = box.cursor()
        self.assertEqual(cur.pos, (6, 11))
        self.assertTrue(cur.visible)
        self.assertEqual(box.bios_cursor(), ((6, 11), (3, 7)))
        keys(box)
        code = box.wait_sync("end")
        self.assertEqual(box.ivt(), ivt_before)
        return code, box.screen()

    def test_screen_cursor_keys_exit_code(self):
        box = self.box()

        def keys(b):
            b.type("ab")
            b.keys("F1", "Escape")
        code, screen = self.run_probe(box, keys)
        self.assertEqual(code, 4)
        self.assertEqual(box.read_file("KEYS.OUT"), bytes.fromhex("611e623000 3b1b01".replace(" ", "")))
        self.assertScreen(screen, ["ab\0\u2190"], top=25, left=2, attr=0x4E)
        box.wait_exit()

    def test_cga_without_keyboard(self):
        # machine=cga keeps its CRTC state elsewhere; keys go straight into
        # the BIOS key buffer here (tail at 0040:001C) since there is no X.
        box = self.box(keyboard=False, conf={"dosbox": {"machine": "cga"},
                                             "dos": {"ems": "false", "xms": "false"}})

        def keys(b):
            head = b.read_word(0x41A)
            b.mem.write(b.guest + 0x400 + head, b"\x1b\x01")
            b.mem.write(b.guest + 0x41C, (head + 2).to_bytes(2, "little"))
        code, _ = self.run_probe(box, keys)
        self.assertEqual(code, 1)
        box.wait_exit()

    def test_region_diff_names_cells(self):
        raw = bytearray(b" \x07" * 2000)
        raw[0:4] = b"A\x0fB\x0f"
        s = H.Screen(bytes(raw))
        self.assertEqual(H.compare_region(s, 1, 1, ["AB"], attr=0x0F), [])
        bad = H.compare_region(s, 1, 1, ["AC", "╔"], attr_lines=["wr"], legend={"w": 0x0F, "r": 0x4F})
        self.assertEqual(len(bad), 2)
        self.assertIn("row  1 col  2: expected 'C'(43h) attr 4Fh, got 'B'(42h) attr 0Fh", bad[0])
        self.assertIn("'╔'(C9h) attr --", bad[1])

    def test_memory_and_mcb_chain(self):
        box = self.box(keyboard=False)
        box.start([box.sync("prompt")])
        box.wait_sync("prompt")
        self.assertEqual(box.read_mem(0xFFFF5, 8), b"01/01/92")
        chain = box.mcb_chain()
        self.assertEqual(chain[-1]["kind"], "Z")
        # SYNC.COM itself is the running program: its environment and PSP
        # blocks are in the chain, named SYNC.
        self.assertIn("SYNC", [m["name"] for m in chain])
        box.stop()
