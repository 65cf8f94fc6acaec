#!/usr/bin/python3
"""Draws the About box's logo, data/TorvelLogo.png: 80 x 57 pixels, 8-bit RGBA.

A pane of glass with a sheen, a cutting wheel over its top right corner and the wheel's dashed
cut line across the pane, from a few shapes sampled 4 x 4 times a pixel for soft edges. Only the
standard library is needed; the PNG it writes is committed, so the build never runs this.
    python3 data/make-logo.py [OUT]
"""
import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 80, 57
SAMPLES = 4


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def band(x0, y0, x1, y1, half_width, dash=None):
    """A straight stroke from (x0, y0) to (x1, y1); dash = (on, off) lengths along it."""
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length

    def inside(x, y):
        along = (x - x0) * ux + (y - y0) * uy
        across = abs(-(x - x0) * uy + (y - y0) * ux)
        if along < 0 or along > length or across > half_width:
            return False
        return dash is None or along % (dash[0] + dash[1]) < dash[0]
    return inside


def clipped(shape, clip):
    return lambda x, y: shape(x, y) and clip(x, y)


pane = rounded_rect(3, 9, 60, 53, 4)
pane_inner = rounded_rect(5, 11, 58, 51, 3)

# Bottom to top: each layer is a shape and the colour (straight RGBA) it lays over what is below.
LAYERS = [
    (rounded_rect(5, 12, 62, 55, 4), (0, 0, 0, 40)),                       # the pane's shadow
    (pane, (38, 92, 140, 255)),                                             # its edge
    (pane_inner, (150, 200, 232, 190)),                                     # the glass
    (clipped(band(8, 56, 40, 6, 5), pane_inner), (255, 255, 255, 90)),      # the sheen
    (clipped(band(16, 56, 44, 10, 1.6), pane_inner), (255, 255, 255, 70)),
    (band(63, 24, 18, 54, 1.1, dash=(4, 2.5)), (200, 30, 36, 255)),          # the cut line
    (circle(66, 15, 12.5), (58, 62, 72, 255)),                              # the wheel
    (ring(66, 15, 9.5, 11), (150, 156, 168, 255)),                          # its rim
    (circle(66, 15, 3.5), (220, 224, 230, 255)),                            # its hub
]


def over(dst, src):
    sr, sg, sb, sa = src
    dr, dg, db, da = dst
    a = sa + da * (1 - sa)
    if a == 0:
        return (0.0, 0.0, 0.0, 0.0)
    return tuple((s * sa + d * da * (1 - sa)) / a for s, d in ((sr, dr), (sg, dg), (sb, db))) + (a,)


def pixel(px, py):
    total = [0.0, 0.0, 0.0, 0.0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            colour = (0.0, 0.0, 0.0, 0.0)
            for shape, (r, g, b, a) in LAYERS:
                if shape(x, y):
                    colour = over(colour, (r, g, b, a / 255))
            # Premultiplied while averaging, so transparent samples bring no colour of their own.
            total[0] += colour[0] * colour[3]
            total[1] += colour[1] * colour[3]
            total[2] += colour[2] * colour[3]
            total[3] += colour[3]
    n = SAMPLES * SAMPLES
    alpha = total[3] / n
    if alpha == 0:
        return bytes(4)
    return bytes(round(c / n / alpha) for c in total[:3]) + bytes([round(alpha * 255)])


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "TorvelLogo.png")
    rows = [b"".join(pixel(x, y) for x in range(WIDTH)) for y in range(HEIGHT)]
    with open(out, "wb") as f:
        f.write(png(WIDTH, HEIGHT, rows))


if __name__ == "__main__":
    main()
