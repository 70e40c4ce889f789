#!/usr/bin/env python3
"""Contact sheets of the screen pictures the tests keep: one sheet per screen shape.

    tools/contact_sheet.py <pictures folder>... --out <folder> [--columns 6] [--height 320]

Every PNG in the folders (8-bit RGB or RGBA, as the screen program and the tests write them) is
grouped by its size: a whole-screen picture's size is the shape of the screen it was taken on
(240x320, 640x480, ...). Each group with at least --least pictures becomes <out>/sheet_WxH.png,
the pictures in name order, scaled to --height pixels high, in rows of --columns, with a list of
the names in <out>/sheet_WxH.txt (row by row) since the sheet itself carries no text.
Pictures of single windows or controls fall into groups of their own sizes and are skipped when
the group is smaller than --least.

Every `make test` keeps the screens the tests saw in build/Testing/pictures (or the folder
QOR_TEST_PICTURES names), e.g.:
    make test && tools/contact_sheet.py build/Testing/pictures --out /tmp/sheets
"""

import argparse
import os
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def read_png(path):
    """(width, height, rows of RGB bytes), or None for a PNG this reader does not take."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(SIGNATURE):
        return None
    at, width, height, colour, depth, interlace = 8, 0, 0, 0, 0, 0
    compressed = bytearray()
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    if depth != 8 or colour not in (2, 6) or interlace != 0 or width <= 0 or height <= 0:
        return None
    channels = 3 if colour == 2 else 4
    stride = width * channels
    try:
        raw = zlib.decompress(bytes(compressed))
    except zlib.error:
        return None
    if len(raw) < (stride + 1) * height:
        return None
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + predictor) & 0xFF
        previous = line
        if channels == 4:
            line = bytearray(b for i, b in enumerate(line) if i % 4 != 3)
        rows.append(bytes(line))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as f:
        f.write(SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def scaled(picture, height):
    """Nearest-neighbour scaling to `height` rows, keeping the picture's proportions."""
    width0, height0, rows = picture
    width = max(1, round(width0 * height / height0))
    columns = [min(width0 - 1, x * width0 // width) * 3 for x in range(width)]
    out = []
    for y in range(height):
        row = rows[min(height0 - 1, y * height0 // height)]
        out.append(b"".join(row[c:c + 3] for c in columns))
    return width, height, out


def sheet(pictures, columns, gap=8, background=b"\x30\x30\x30"):
    cell_w = max(p[0] for p in pictures)
    cell_h = pictures[0][1]
    count_rows = (len(pictures) + columns - 1) // columns
    width = columns * cell_w + (columns + 1) * gap
    height = count_rows * cell_h + (count_rows + 1) * gap
    canvas = [bytearray(background * width) for _ in range(height)]
    for i, (w, h, rows) in enumerate(pictures):
        left = gap + (i % columns) * (cell_w + gap)
        top = gap + (i // columns) * (cell_h + gap)
        for y in range(h):
            canvas[top + y][left * 3:(left + w) * 3] = rows[y]
    return width, height, [bytes(r) for r in canvas]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folders", nargs="+")
    parser.add_argument("--out", required=True)
    parser.add_argument("--columns", type=int, default=6)
    parser.add_argument("--height", type=int, default=320)
    parser.add_argument("--least", type=int, default=3, help="smallest group that makes a sheet")
    args = parser.parse_args()

    groups = {}
    for folder in args.folders:
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".png"):
                continue
            picture = read_png(os.path.join(folder, name))
            if picture is None:
                print(f"skipped (not an 8-bit RGB PNG): {name}", file=sys.stderr)
                continue
            groups.setdefault((picture[0], picture[1]), []).append((name, picture))

    os.makedirs(args.out, exist_ok=True)
    for (width, height), members in sorted(groups.items()):
        if len(members) < args.least:
            continue
        members.sort(key=lambda m: m[0])
        made = sheet([scaled(p, args.height) for _, p in members], args.columns)
        base = os.path.join(args.out, f"sheet_{width}x{height}")
        write_png(base + ".png", *made)
        with open(base + ".txt", "w") as f:
            for start in range(0, len(members), args.columns):
                f.write("  ".join(name for name, _ in members[start:start + args.columns]) + "\n")
        print(f"{base}.png: {len(members)} pictures")
    return 0


if __name__ == "__main__":
    sys.exit(main())
