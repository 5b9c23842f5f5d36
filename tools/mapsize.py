#!/usr/bin/env python3
"""Sums the bytes each object file adds to a DOS program (from ld's map)."""
import collections
import re
import sys

sizes = collections.Counter()
lines = open(sys.argv[1]).read().split('\n')
start = next(i for i, l in enumerate(lines) if l.startswith('Linker script and memory map'))
pending = None
for l in lines[start:]:
    m = re.match(r'^ (\.[^\s]+)\s*$', l)
    if m:
        pending = m.group(1)
        continue
    m = re.match(r'^ (\.[^\s]+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+\.o)', l)
    if m:
        name = m.group(1) or pending
        pending = None
        if name and not name.startswith('.comment'):
            kind = 'bss' if name.startswith('.bss') else 'load'
            sizes[(m.group(4).split('/')[-1], kind)] += int(m.group(3), 16)
for (obj, kind), v in sizes.most_common(int(sys.argv[2]) if len(sys.argv) > 2 else 25):
    print(f'{v:7d} {kind:4s} {obj}')
print(f'{sum(sizes.values()):7d} total')
