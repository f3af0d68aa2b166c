#!/usr/bin/env python3
"""Draws Vantle's icon and writes res/Vantle.ico.

The artwork is a rounded teal tile with a white chevron, drawn at each size with 4x4
supersampling. The 256-pixel image is stored PNG-compressed, the others as 32-bit
bitmaps, as the shell expects of an application icon. The small sizes are those of the
notification area at 100 % to 250 % scaling (16, 20, 24, 32, 40), so the tray icon is
never scaled; 48 and 64 serve Explorer, and 256 the large views.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SIZES = (256, 64, 48, 40, 32, 24, 20, 16)
SAMPLES = 4
TOP = (0x2F, 0x9E, 0x9A)
BOTTOM = (0x12, 0x4E, 0x5C)
CHEVRON = ((0.27, 0.30), (0.50, 0.73), (0.73, 0.30))
STROKE = 0.13


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def inside_tile(x, y, radius=0.22, margin=0.03):
    lo, hi = margin + radius, 1 - margin - radius
    cx, cy = min(max(x, lo), hi), min(max(y, lo), hi)
    return math.hypot(x - cx, y - cy) <= radius


def on_chevron(x, y):
    (ax, ay), (bx, by), (cx, cy) = CHEVRON
    return min(segment_distance(x, y, ax, ay, bx, by), segment_distance(x, y, bx, by, cx, cy)) <= STROKE / 2


def draw(size):
    """Rows of (r, g, b, a) tuples, top row first."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            tile = white = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    if inside_tile(x, y):
                        tile += 1
                        white += on_chevron(x, y)
            n = SAMPLES * SAMPLES
            t = py / max(1, size - 1)
            base = [round(TOP[i] + (BOTTOM[i] - TOP[i]) * t) for i in range(3)]
            if tile == 0:
                row.append((0, 0, 0, 0))
                continue
            mix = white / tile
            colour = tuple(round(base[i] + (255 - base[i]) * mix) for i in range(3))
            row.append(colour + (round(255 * tile / n),))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def bitmap(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + b"\0" * (mask_row * size)


def icon(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        dim = 0 if size == 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset + len(blobs))
        blobs += data
    return out + entries + blobs


def main():
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[1] / "Vantle.ico"
    images = [(s, png(draw(s)) if s == 256 else bitmap(draw(s))) for s in SIZES]
    target.write_bytes(icon(images))
    print(f"wrote {target}")


if __name__ == "__main__":
    main()
