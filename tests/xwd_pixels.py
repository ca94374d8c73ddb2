#!/usr/bin/env python3
"""Prints pixel colours of an X window dump (xwd format) as 6-digit hex, one per requested point.

Usage: xwd_pixels.py FILE X,Y [X,Y ...]        (also: --count-colour RRGGBB X0,Y0,X1,Y1, and
       --digest X0,Y0,X1,Y1 to tell whether two pictures of a region differ)"""
import hashlib
import struct
import sys


def load(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    if bits_per_pixel != 32:
        sys.exit(f"unsupported xwd: {bits_per_pixel} bits per pixel")
    start = header_size + 12 * ncolors
    endian = "<" if byte_order == 0 else ">"

    def pixel(x, y):
        (value,) = struct.unpack_from(endian + "I", data, start + y * bytes_per_line + 4 * x)
        rgb = 0
        for mask in masks:
            shift = (mask & -mask).bit_length() - 1
            rgb = (rgb << 8) | ((value & mask) >> shift) & 0xFF
        return rgb

    return width, height, pixel


def main(args):
    width, height, pixel = load(args[0])
    if args[1] == "--count-colour":
        colour = int(args[2], 16)
        x0, y0, x1, y1 = map(int, args[3].split(","))
        print(sum(pixel(x, y) == colour for y in range(y0, y1) for x in range(x0, x1)))
        return
    if args[1] == "--digest":
        x0, y0, x1, y1 = map(int, args[2].split(","))
        print(hashlib.sha1(b"".join(pixel(x, y).to_bytes(4, "big") for y in range(y0, y1) for x in range(x0, x1))).hexdigest())
        return
    for point in args[1:]:
        x, y = map(int, point.split(","))
        print(f"{pixel(x, y):06x}" if 0 <= x < width and 0 <= y < height else "outside")


if __name__ == "__main__":
    main(sys.argv[1:])
