#!/usr/bin/env python3
"""Writes N pseudo-random key bytes for a piped soak run of noimd.

Navigation, panel entries with valid and invalid numbers, the information
pages, the blanking and the lineup page; never F7 ("A"), nor Ctrl+C. Piped
input is read a byte per key, so ';' stands for F1, '<' for F2, 'Q' for PgDn,
'H'/'P'/'K'/'M' for the arrows, 'R'/'S' for Ins/Del and byte 21 for Ctrl+U.
"""
import random
import sys

count = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)

numbers = ["12", "-60", "0", "1e3", "1E39", "&HFFFF", "5%", "1.5%", "abc", "1.2.3", "1 2 3",
           "-0.5", "290", "-290", ".", "", "99999.96", "1e-50", "3.4e38", "-3.4e38", "&O17",
           "12,5", "7@", "1d3", " 4 ", "100000", "-1", "2", "10"]
panel_keys = "12345imgxbnteHPKM\t \x1b\r<RSRS"
parts = []
size = 0
while size < count:
    roll = rng.random()
    if roll < 0.45:
        piece = rng.choice(panel_keys)
    elif roll < 0.85:
        piece = rng.choice("imgxbnte12345") + rng.choice(numbers) + "\r"
    elif roll < 0.92:
        piece = ";" + "".join(rng.choice("Q \r1H") for _ in range(rng.randint(0, 8))) + "\x1b"
    elif roll < 0.97:
        piece = "\x15" + rng.choice("12 \rQ;\x15")
    else:
        piece = rng.choice(["\x08", "\x7f", "\x0b", "\x0e", "\x12", "\x05", "\x02", "\x06", "\x1c", "\x1d", "\x07"])
    parts.append(piece)
    size += len(piece)
data = "".join(parts)[:count]
sys.stdout.buffer.write(data.encode("latin-1"))
