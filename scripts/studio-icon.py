#!/usr/bin/env python3
"""Draws the Studio's icon, a slide in its mount with a landscape in its
window, and writes it as a Windows icon file in the sizes Windows asks for
(16, 32 and 48 pixels as bitmaps, 256 as PNG).

usage: studio-icon.py OUTPUT.ico"""
import math
import struct
import sys
import zlib

SIZES = (16, 32, 48, 256)

MOUNT = (246, 242, 230)
MOUNT_EDGE = (140, 130, 112)
SKY_TOP = (52, 112, 214)
SKY_LOW = (160, 204, 248)
SUN = (255, 206, 64)
HILL_FAR = (92, 170, 84)
HILL_NEAR = (44, 124, 58)


def rounded_inside(u, v, left, top, right, bottom, radius):
    """Whether (u, v) lies in the rounded rectangle."""
    cu = min(max(u, left + radius), right - radius)
    cv = min(max(v, top + radius), bottom - radius)
    return (u - cu) ** 2 + (v - cv) ** 2 <= radius ** 2 and left <= u <= right and top <= v <= bottom


def colour_at(u, v, size):
    """(r, g, b, a) of the icon at (u, v) in 0..1, drawn for `size` pixels."""
    # Small icons get a thinner mount so that the picture still shows.
    edge = 1.0 / size if size < 48 else 0.02
    if not rounded_inside(u, v, 0.04, 0.04, 0.96, 0.96, 0.14):
        return (0, 0, 0, 0)
    if not rounded_inside(u, v, 0.04 + edge, 0.04 + edge, 0.96 - edge, 0.96 - edge, 0.14 - edge):
        return MOUNT_EDGE + (255,)
    frame = 0.15 if size <= 16 else 0.2
    left, top, right, bottom = frame, frame + 0.06, 1 - frame, 1 - frame - 0.06
    if not (left <= u <= right and top <= v <= bottom):
        return MOUNT + (255,)
    x = (u - left) / (right - left)
    y = (v - top) / (bottom - top)
    if y > 0.62 + 0.12 * math.sin(x * 5.5 + 0.4):
        return HILL_NEAR + (255,)
    if y > 0.5 - 0.14 * math.sin(x * 3.1 + 1.2):
        return HILL_FAR + (255,)
    sun_u, sun_v = left + 0.72 * (right - left), top + 0.32 * (bottom - top)
    if (u - sun_u) ** 2 + (v - sun_v) ** 2 <= 0.075 ** 2:
        return SUN + (255,)
    return tuple(int(a + (b - a) * y) for a, b in zip(SKY_TOP, SKY_LOW)) + (255,)


def draw(size):
    """Rows of (r, g, b, a), top first; each pixel the mean of a few samples."""
    grid = 4 if size <= 48 else 2
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0, 0]
            for sy in range(grid):
                for sx in range(grid):
                    r, g, b, a = colour_at((px + (sx + 0.5) / grid) / size, (py + (sy + 0.5) / grid) / size, size)
                    total = [total[0] + r * a, total[1] + g * a, total[2] + b * a, total[3] + a]
            alpha = total[3]
            row.append((0, 0, 0, 0) if alpha == 0 else
                       (round(total[0] / alpha), round(total[1] / alpha), round(total[2] / alpha),
                        round(alpha / grid ** 2)))
        rows.append(row)
    return rows


def bitmap_entry(rows):
    """A 32-bit icon image: its header, the pixels bottom-up, and an AND mask."""
    size = len(rows)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    stride = (size + 31) // 32 * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def png_entry(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    size = len(rows)
    raw = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon_file():
    images = [png_entry(draw(size)) if size >= 256 else bitmap_entry(draw(size)) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "wb") as f:
        f.write(icon_file())
