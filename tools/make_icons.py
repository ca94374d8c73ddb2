#!/usr/bin/env python3
"""Draws the game's icon: the red ship inside a ring of white bullets on the black field with its grey
grid, as the game draws them (boxes and outlines). Writes dist/icons/vandrel.svg and
dist/icons/vandrel-N.png for the sizes below; the same input gives the same pixels every time.

Usage: tools/make_icons.py [DIR]            write the icons into DIR (default dist/icons)
       tools/make_icons.py --check [DIR]    exit 1 when the icons in DIR are not what this draws"""
import math
import os
import struct
import sys
import zlib

SIZES = [16, 32, 48, 64, 128, 256]
UNITS = 256  # the drawing's own coordinates; every size scales them
SAMPLES = 4  # samples per pixel along each axis

BLACK, GRID, SHIP, BULLET, BULLET_EDGE = "000000", "303030", "ff0000", "ffffff", "808080"
TILE_INSET, TILE_RADIUS = 8, 36
GRID_LINES = [88, 168]  # both axes
GRID_WIDTH = 3
SHIP_HALF, SHIP_LINE, SHIP_CORE = 34, 9, 9
RING_COUNT, RING_RADIUS = 12, 88
BULLET_HALF, BULLET_LINE = 12, 4
MIN_GRID_SIZE = 48  # below this the grid is only noise


def outline(x0, y0, x1, y1, width):
    """The four boxes of a box's border, drawn inside it."""
    return [(x0, y0, x1, y0 + width), (x0, y1 - width, x1, y1), (x0, y0, x0 + width, y1), (x1 - width, y0, x1, y1)]


def shapes(size):
    """Boxes (x0, y0, x1, y1, colour) back to front. Lines never get thinner than one pixel."""
    pixel = UNITS / size
    boxes = []
    if size >= MIN_GRID_SIZE:
        for at in GRID_LINES:
            w = max(GRID_WIDTH, pixel) / 2
            boxes.append((at - w, TILE_INSET, at + w, UNITS - TILE_INSET, GRID))
            boxes.append((TILE_INSET, at - w, UNITS - TILE_INSET, at + w, GRID))
    c = UNITS / 2
    for i in range(RING_COUNT):
        angle = 2 * math.pi * i / RING_COUNT
        # Rounded to 1/64 unit so that the drawing does not depend on the last bits of sin and cos.
        x = round((c + RING_RADIUS * math.cos(angle)) * 64) / 64
        y = round((c + RING_RADIUS * math.sin(angle)) * 64) / 64
        x0, y0, x1, y1 = x - BULLET_HALF, y - BULLET_HALF, x + BULLET_HALF, y + BULLET_HALF
        boxes.append((x0, y0, x1, y1, BULLET))
        boxes += [b + (BULLET_EDGE,) for b in outline(x0, y0, x1, y1, max(BULLET_LINE, pixel))]
    ship = outline(c - SHIP_HALF, c - SHIP_HALF, c + SHIP_HALF, c + SHIP_HALF, max(SHIP_LINE, pixel))
    boxes += [b + (SHIP,) for b in ship]
    boxes.append((c - SHIP_CORE, c - SHIP_CORE, c + SHIP_CORE, c + SHIP_CORE, SHIP))
    return boxes


def tile_span(y):
    """The x range of the rounded black tile on the row at height y, or None."""
    lo, hi = TILE_INSET, UNITS - TILE_INSET
    if y < lo or y >= hi:
        return None
    dy = max(lo + TILE_RADIUS - y, y - (hi - TILE_RADIUS), 0)
    if dy == 0:
        return lo, hi
    dx = TILE_RADIUS - math.sqrt(max(TILE_RADIUS * TILE_RADIUS - dy * dy, 0))
    return lo + dx, hi - dx


def render(size):
    """RGBA rows of the icon at size x size pixels."""
    n = size * SAMPLES
    scale = UNITS / n
    grid = [[None] * n for _ in range(n)]
    for row in range(n):
        span = tile_span((row + 0.5) * scale)
        if span:
            a = max(0, math.ceil(span[0] / scale - 0.5))
            b = min(n, math.ceil(span[1] / scale - 0.5))
            grid[row][a:b] = [BLACK] * (b - a)
    for x0, y0, x1, y1, colour in shapes(size):
        # A sample belongs to a box when its centre is inside.
        c0, c1 = max(0, math.ceil(x0 / scale - 0.5)), min(n, math.ceil(x1 / scale - 0.5))
        r0, r1 = max(0, math.ceil(y0 / scale - 0.5)), min(n, math.ceil(y1 / scale - 0.5))
        for row in range(r0, r1):
            grid[row][c0:c1] = [colour] * (c1 - c0)
    rgb = {c: tuple(int(c[i:i + 2], 16) for i in (0, 2, 4)) for c in (BLACK, GRID, SHIP, BULLET, BULLET_EDGE)}
    count = SAMPLES * SAMPLES
    rows = []
    for py in range(size):
        line = bytearray()
        for px in range(size):
            r = g = b = covered = 0
            for sy in range(py * SAMPLES, (py + 1) * SAMPLES):
                for colour in grid[sy][px * SAMPLES:(px + 1) * SAMPLES]:
                    if colour is not None:
                        cr, cg, cb = rgb[colour]
                        r, g, b, covered = r + cr, g + cg, b + cb, covered + 1
            if covered == 0:
                line += b"\0\0\0\0"
            else:
                line += bytes(((r + covered // 2) // covered, (g + covered // 2) // covered,
                               (b + covered // 2) // covered, (255 * covered + count // 2) // count))
        rows.append(bytes(line))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def png_pixels(data):
    """The unfiltered pixel bytes of a PNG written by png() (filter 0 on every row)."""
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    return zlib.decompress(idat)


def svg():
    def fmt(v):
        return f"{v:g}"
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<svg xmlns="http://www.w3.org/2000/svg" width="{UNITS}" height="{UNITS}" viewBox="0 0 {UNITS} {UNITS}">',
             f'  <rect x="{TILE_INSET}" y="{TILE_INSET}" width="{UNITS - 2 * TILE_INSET}" '
             f'height="{UNITS - 2 * TILE_INSET}" rx="{TILE_RADIUS}" fill="#{BLACK}"/>']
    for x0, y0, x1, y1, colour in shapes(UNITS):
        lines.append(f'  <rect x="{fmt(x0)}" y="{fmt(y0)}" width="{fmt(x1 - x0)}" height="{fmt(y1 - y0)}" '
                     f'fill="#{colour}"/>')
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def files():
    out = {"vandrel.svg": svg().encode()}
    for size in SIZES:
        out[f"vandrel-{size}.png"] = png(size, render(size))
    return out


def main():
    args = sys.argv[1:]
    check = bool(args) and args[0] == "--check"
    if check:
        args = args[1:]
    folder = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dist", "icons")
    wanted = files()
    if check:
        stale = []
        for name, data in wanted.items():
            path = os.path.join(folder, name)
            try:
                with open(path, "rb") as f:
                    have = f.read()
            except OSError:
                stale.append(name)
                continue
            # Pixels, not bytes: another zlib may pack the same picture differently.
            same = png_pixels(have) == png_pixels(data) if name.endswith(".png") else have == data
            if not same:
                stale.append(name)
        if stale:
            print("icons differ from tools/make_icons.py: " + " ".join(stale), file=sys.stderr)
            return 1
        return 0
    os.makedirs(folder, exist_ok=True)
    for name, data in wanted.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
