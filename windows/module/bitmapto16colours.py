#!/usr/bin/python3
"""Writes a 24-bit Windows bitmap again in the system's 16 colours (4 bits a pixel), each pixel
the nearest of them: the toolbox picture a container shows is read as a 16-colour bitmap.

Usage: bitmapto16colours.py IN.bmp OUT.bmp
"""
import struct
import sys

# The system's 16 colours, in the order a 16-colour bitmap's palette lists them.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def nearest(rgb):
    return min(range(len(PALETTE)), key=lambda i: sum((a - b) ** 2 for a, b in zip(rgb, PALETTE[i])))


def main(source, target):
    data = open(source, "rb").read()
    if data[:2] != b"BM":
        sys.exit(f"{source}: not a bitmap")
    offset, = struct.unpack_from("<I", data, 10)
    width, height, planes, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24 or height <= 0:
        sys.exit(f"{source}: a bottom-up 24-bit bitmap expected, found {bits} bits and height {height}")
    source_stride = (width * 3 + 3) // 4 * 4
    stride = ((width + 1) // 2 + 3) // 4 * 4
    pixels = bytearray()
    for y in range(height):  # bottom row first, as both files store them
        row = data[offset + y * source_stride:]
        indices = [nearest((row[x * 3 + 2], row[x * 3 + 1], row[x * 3])) for x in range(width)]
        indices += [0] * (width % 2)
        packed = bytes(indices[i] << 4 | indices[i + 1] for i in range(0, len(indices), 2))
        pixels += packed + bytes(stride - len(packed))
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    header_size = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", header_size + len(pixels), 0, 0, header_size)
    open(target, "wb").write(header + info + palette + pixels)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
