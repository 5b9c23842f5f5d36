"""The start-up of both programs before the processor check: the bytes from
_start to the end of CheckProcessor must be 8086 code, so that an 8086 or a
286 shows the message instead of hanging (DOSBox itself has no CPU older than
a 386, so the code is read from the program files)."""
import re
import subprocess
import unittest

import harness as H

# 8086 mnemonics as objdump spells them; nothing 186/286/386 (no pusha,
# shifts by an immediate count, push of an immediate, 32-bit registers or
# operand- and address-size prefixes).
ALLOWED = {"pushf", "popf", "push", "pop", "mov", "and", "or", "test", "cmp",
           "je", "jz", "jne", "jnz", "jmp", "int"}


def symbols(program):
    text = open(H.dos_path(program + ".map")).read()
    out = {}
    for name in ("_start", "CheckProcessor", "CheckProcessorEnd"):
        m = re.search(r"^\s+0x([0-9a-f]+)\s+%s$" % name, text, re.M)
        out[name] = int(m.group(1), 16)
    return out


def disassemble(program, start, end):
    out = subprocess.run(
        ["objdump", "-D", "-b", "binary", "-m", "i8086",
         "--start-address=0x%x" % (start - 0x100), "--stop-address=0x%x" % (end - 0x100),
         H.dos_path(program)], capture_output=True, text=True, check=True).stdout
    return [line.split("\t")[2].strip() for line in out.splitlines()
            if re.match(r"^\s+[0-9a-f]+:\t", line) and len(line.split("\t")) > 2]


class ProcessorCheck(unittest.TestCase):

    def test_code_up_to_the_check_runs_on_an_8086(self):
        for program in ("ZEM.COM", "ZEMTSR.COM"):
            with self.subTest(program=program):
                H.require_programs(self, program)
                sym = symbols(program)
                first = disassemble(program, sym["_start"], sym["_start"] + 3)
                self.assertEqual(len(first), 1)
                self.assertTrue(first[0].startswith("jmp"), first)
                body = disassemble(program, sym["CheckProcessor"], sym["CheckProcessorEnd"])
                self.assertTrue(body)
                for instruction in first + body:
                    mnemonic = instruction.split()[0]
                    self.assertIn(mnemonic, ALLOWED, instruction)
                    self.assertNotRegex(instruction, r"%e[a-z]{2}|addr32|data16", instruction)

    def test_the_message_is_the_programs_german(self):
        for program in ("ZEM.COM", "ZEMTSR.COM"):
            with self.subTest(program=program):
                H.require_programs(self, program)
                image = open(H.dos_path(program), "rb").read()
                self.assertIn(H.cp437("Dieses Programm benötigt einen 80386.\r\n$"), image)
