#!/usr/bin/env python3
"""Writes a TAP with a BASIC-less CODE block of 40960 bytes at 24576: the
benchmark's fixed input (deterministic bytes, every value present)."""
import sys

def block(flag, payload):
    body = bytes([flag]) + payload
    x = 0
    for b in body:
        x ^= b
    body += bytes([x])
    return len(body).to_bytes(2, "little") + body

size, start = 40960, 24576
name = b"bench40k  "
header = bytes([3]) + name + size.to_bytes(2, "little") + start.to_bytes(2, "little") + (32768).to_bytes(2, "little")
state = 12345
data = bytearray()
for _ in range(size):
    state = (state * 1103515245 + 12345) & 0x7FFFFFFF
    data.append((state >> 16) & 0xFF)
with open(sys.argv[1], "wb") as f:
    f.write(block(0, header) + block(0xFF, bytes(data)))
