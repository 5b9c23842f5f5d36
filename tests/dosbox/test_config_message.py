"""Both programs end with their framed message when ZEM.CFG is missing from
the current directory."""
import os
import sys

import harness as H

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import zem_expect as E  # noqa: E402


ZEMTSR_MESSAGE = [
    "╔" + 52 * "═" + "╗",
    "║  Die Datei ZEM.CFG konnte nicht gefunden und somit ║",
    "║      das Programm nicht initialisiert werden.      ║",
    "║          Tip : Schauen Sie ins Handbuch!           ║",
    "╚" + 52 * "═" + "╝",
]

CASES = [("ZEM.COM", E.MISSING_CFG), ("ZEMTSR.COM", ZEMTSR_MESSAGE)]


class MissingConfiguration(H.DosBoxTestCase):

    def check_run(self, program, message, batch, files=None):
        H.require_programs(self, program)
        box = self.box(keyboard=False)
        box.copy_program(program)
        for name, data in (files or {}).items():
            box.write_file(name, data)
        box.start([box.sync("before")] + batch + [box.sync("end"), "exit"])
        box.wait_sync("before")
        ivt, mcbs = box.ivt(), box.mcb_chain()
        code = box.wait_sync("end")
        screen = box.screen()
        self.assertScreen(screen, message, top=1, left=1, attr=0x0F,
                          rest_blank=True, blank_attr=0x0F)
        self.assertEqual(code, 0)
        self.assertEqual(box.cursor().pos, (len(message) + 1, 1))
        # Nothing stays behind: no hooked vector, no memory block kept.
        self.assertEqual(box.ivt(), ivt)
        self.assertEqual(box.mcb_chain(), mcbs)
        box.wait_exit()
        return box

    def test_message_without_configuration(self):
        for program, message in CASES:
            with self.subTest(program=program):
                self.check_run(program, message, [program])

    def test_configuration_elsewhere_is_not_used(self):
        # ZEM.CFG lies next to the program, the current directory has none.
        for program, message in CASES:
            with self.subTest(program=program):
                H.require_programs(self, program)
                self.check_run(program, message, ["MD SUB", "CD SUB", "C:\\" + program],
                               files={"ZEM.CFG": "C:\\DICT.TXT\r\n", "DICT.TXT": "a\r\n"})
