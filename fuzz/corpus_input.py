#!/usr/bin/python3
"""Writes an input for fuzz_vtscreen from a list of steps:

    corpus_input.py OUT STEP...

STEP is `out:TEXT` (TEXT with Python escapes, \\x1b for ESC), `file:PATH`
(recorded output), `size:ROWSxCOLS`, `draw`, `popup` or `back`.
"""
import sys


def main():
    out, steps = sys.argv[1], sys.argv[2:]
    data, ctl = bytearray(), bytearray()
    for step in steps:
        kind, _, arg = step.partition(":")
        if kind in ("out", "file"):
            if kind == "out":
                text = arg.encode("latin-1").decode("unicode_escape").encode("latin-1")
            else:
                text = open(arg, "rb").read()
            for i in range(0, len(text), 128):
                part = text[i:i + 128]
                data += part
                ctl.append(len(part) - 1)
        elif kind == "size":
            rows, cols = (int(x) for x in arg.split("x"))
            assert 1 <= rows <= 64 and 1 <= cols <= 256, step
            ctl += bytes([0x80, rows - 1, cols - 1])
        elif kind in ("draw", "popup", "back"):
            ctl.append({"draw": 0xC0, "popup": 0xE0, "back": 0xF0}[kind])
        else:
            sys.exit("unknown step " + step)
    with open(out, "wb") as f:
        f.write(bytes(data) + bytes(reversed(ctl)))


if __name__ == "__main__":
    main()
