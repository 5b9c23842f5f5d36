"""Ends of a run that DOS or the processor start (divide error, Ctrl-C,
critical error) go through the program's exit procedures, and the
run-time's own vectors are put back; the processor check of the start-up."""
import os
import sys

import harness as H

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import zem_expect as E  # noqa: E402

RUNTIME_VECTORS = (0x00, 0x23, 0x24)


class RuntimeEnd(H.DosBoxTestCase):

    # DOSBox 0.74's DOS never calls INT 23h itself (Ctrl-C and Ctrl-Break
    # only end its own commands), so RTEXIT calls the handlers as DOS does.

    def run_rtexit(self, mode):
        """RTEXIT.COM <mode>: returns (exit code, screen); asserts that the
        whole vector table is as before the run."""
        box = self.box(keyboard=False)
        box.copy_program("RTEXIT.COM")
        box.start([box.sync("before"), "RTEXIT.COM " + mode, box.sync("end"), "exit"])
        box.wait_sync("before")
        ivt = box.ivt()
        code = box.wait_sync("end")
        screen = box.screen()
        self.assertEqual(box.ivt(), ivt)
        box.wait_exit()
        return code, screen

    def test_ends_through_the_exit_procedures(self):
        H.require_programs(self, "RTEXIT.COM")
        cases = [
            # mode, exit code, text on the screen
            ("D", 200, "Runtime error 200 at "),
            ("C", 255, None),
            ("E", 152, "Runtime error 152 at "),
        ]
        for mode, exit_code, text in cases:
            with self.subTest(mode=mode):
                code, screen = self.run_rtexit(mode)
                self.assertEqual(code, exit_code, screen.dump())
                self.assertIsNotNone(screen.find("unhooked"), screen.dump())
                self.assertIsNone(screen.find("returned"), screen.dump())
                if text:
                    self.assertIsNotNone(screen.find(text), screen.dump())

    def test_critical_error_answers_fail_where_allowed(self):
        H.require_programs(self, "RTEXIT.COM")
        code, screen = self.run_rtexit("F")
        self.assertEqual(code, 0)
        for text in ("answer 3", "returned", "unhooked"):
            self.assertIsNotNone(screen.find(text), screen.dump())

    def test_going_resident_leaves_no_runtime_vector(self):
        # A resident program keeps only part of its image (TSRHOOK: its PSP;
        # ZEMTSR: the kernel, the rest swapped out).
        for program in ("TSRHOOK.COM 60", "ZEMTSR.COM"):
            with self.subTest(program=program):
                name = program.split()[0]
                H.require_programs(self, name)
                box = self.box(keyboard=False)
                box.copy_program(name)
                box.write_file("ZEM.CFG", E.data_file("ZEM.CFG"))
                box.write_file("ZEM.DIC", E.data_file("ZEM.DIC"))
                box.start([box.sync("before"), program, box.sync("end"), "exit"])
                box.wait_sync("before")
                before = box.ivt()
                self.assertEqual(box.wait_sync("end"), 0)
                after = box.ivt()
                self.assertNotEqual(after, before)      # it did go resident
                for n in RUNTIME_VECTORS:
                    self.assertEqual(after[n], before[n], "vector %02Xh" % n)
                box.wait_exit()

    def test_processor_check(self):
        # CPUFAIL.COM is RTEXIT.COM with the check's answer forced to "no 386".
        for program, exit_code, text in [
                ("CPUFAIL.COM", 1, "Dieses Programm benötigt einen 80386 oder neueren Prozessor."),
                ("RTEXIT.COM F", 0, "answer 3")]:
            with self.subTest(program=program):
                H.require_programs(self, program.split()[0])
                box = self.box(keyboard=False)
                box.copy_program(program.split()[0])
                res = H.run_program(box, program)
                self.assertEqual(res.exit_code, exit_code)
                self.assertIsNotNone(res.screen.find(text), res.screen.dump())
