#!/usr/bin/env python3
"""Draws the flag pictures of the shipped languages (48 x 48, 24-bit BMP) into languages/.

Run once after adding a language; the pictures are committed.
"""
import math
import struct
import sys
from pathlib import Path

SIZE = 48
BORDER = (96, 96, 96)


def write_bmp(path, pixel):
    row = SIZE * 3
    data = bytearray()
    for y in range(SIZE - 1, -1, -1):  # bottom-up rows
        for x in range(SIZE):
            r, g, b = pixel(x, y)
            data += bytes((b, g, r))
        data += b"\0" * ((4 - row % 4) % 4)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    path.write_bytes(header + info + data)


def framed(fill):
    # A flag 48 wide and 32 high, centred, with a thin grey frame; the rest is transparent-ish
    # window colour.
    top, bottom = 8, 40

    def pixel(x, y):
        if y < top or y >= bottom:
            return (248, 247, 237)
        if x == 0 or x == SIZE - 1 or y == top or y == bottom - 1:
            return BORDER
        return fill(x, y - top, bottom - top)

    return pixel


def vertical(*colours):
    return framed(lambda x, y, h: colours[min(x * len(colours) // SIZE, len(colours) - 1)])


def horizontal(*colours):
    return framed(lambda x, y, h: colours[min(y * len(colours) // h, len(colours) - 1)])


def cross(background, colour, width=6):
    def fill(x, y, h):
        if abs(x - SIZE // 2 + 0.5) < width / 2 or abs(y - h // 2 + 0.5) < width / 2:
            return colour
        return background

    return framed(fill)


def globe(x, y):
    cx = cy = (SIZE - 1) / 2
    d = math.hypot(x - cx, y - cy)
    if d > 21:
        return (248, 247, 237)
    if d > 19.5:
        return (40, 80, 140)
    # meridian and parallels
    if abs(x - cx) < 0.8 or abs(y - cy) < 0.8 or abs(d - 11) < 0.8:
        return (40, 80, 140)
    if abs(abs(y - cy) - 10) < 0.8:
        return (40, 80, 140)
    return (170, 205, 240)


FLAGS = {
    "Italiano": vertical((0, 146, 70), (255, 255, 255), (206, 43, 55)),
    "Deutsch": horizontal((0, 0, 0), (221, 0, 0), (255, 206, 0)),
    "English": cross((255, 255, 255), (206, 17, 36)),
    "DefaultFlag": globe,
}

if __name__ == "__main__":
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "languages"
    for name, pixel in FLAGS.items():
        write_bmp(out / f"{name}.bmp", pixel)
