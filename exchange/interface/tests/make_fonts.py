#!/usr/bin/python3
"""Writes shape, unifont, big-font and control-shape files for the tests.

usage: make_fonts.py KIND OUT JSON
  shapes   [[number, "name", "hex definition bytes"], ...]   (index order)
  unifont  [[number, "name", "hex"], ...]                    (file order)
  bigfont  {"ranges": [[first, last], ...], "index": [[code, length, offset], ...]}
  control  {"header": "ZQNT Control Shapes", "fonts": [
             {"name": "TXT", "kind": k >= 0, "shapes": [[number, width, "name", "hex"], ...],
              "alias": true (optional: every other slot names the first shape)},
             {"name": "BIG", "kind": -1, "highest": m, "shapes": [...]},
             {"name": "KANJI.SHX", "kind": -2, "ranges": [...], "index": [...]}]}
A definition is the shape's name, a zero byte, then its bytes. All numbers
are little-endian.
"""
import json
import struct
import sys


def definition(name, hexbytes):
    return name.encode("cp932") + b"\0" + bytes.fromhex(hexbytes)


def shapes(desc):
    defs = [(n, definition(name, h)) for n, name, h in desc]
    numbers = [n for n, _ in defs] or [0]
    out = bytearray(b"AutoCAD-86 shapes 1.0\r\n\x1a")
    out += struct.pack("<HHH", min(numbers), max(numbers), len(defs))
    for n, d in defs:
        out += struct.pack("<HH", n, len(d))
    for _, d in defs:
        out += d
    return out


def unifont(desc):
    out = bytearray(b"AutoCAD-86 unifont 1.0\r\n\x1a")
    out += struct.pack("<H", len(desc))
    for n, name, h in desc:
        d = definition(name, h)
        out += struct.pack("<HH", n, len(d)) + d
    return out


def bigfont(desc):
    ranges, index = desc.get("ranges", []), desc.get("index", [])
    out = bytearray(b"AutoCAD-86 bigfont 1.0\r\n\x1a")
    out += struct.pack("<HhH", 0, len(index), len(ranges))
    for first, last in ranges:
        out += struct.pack("<HH", first, last)
    for code, length, offset in index:
        out += struct.pack("<HHI", code, length, offset)
    out += bytes(desc.get("data_pad", 0))
    return out


def control(desc):
    fonts = desc["fonts"]
    head = desc.get("header", "ZQNT Control Shapes").encode()
    directory_end = len(head) + 2 + 38 * len(fonts)
    data = bytearray()
    records = []
    for f in fonts:
        offset = directory_end + len(data)
        records.append(struct.pack("<32shI", f["name"].encode(), f["kind"], offset))
        kind = f["kind"]
        if kind >= 0:
            table_at = len(data)
            data += bytes(4 * (kind + 1))
            slots = {}
            for n, width, name, h in f["shapes"]:
                d = definition(name, h)
                slots[n] = directory_end + len(data)
                data += struct.pack("<Hd", len(d), width) + d
            for n in range(kind + 1):
                at = slots.get(n, slots[f["shapes"][0][0]] if f.get("alias") else 0)
                struct.pack_into("<I", data, table_at + 4 * n, at)
        elif kind == -1:
            ss = f["shapes"]
            data += struct.pack("<HH", f["highest"], len(ss))
            table_at = len(data)
            data += bytes(4 * (len(ss) + 1))
            for i, (n, width, name, h) in enumerate(ss):
                d = definition(name, h)
                struct.pack_into("<I", data, table_at + 4 * i, directory_end + len(data))
                data += struct.pack("<HHd", n, len(d), width) + d
        else:
            ranges, index = f.get("ranges", []), f.get("index", [])
            data += struct.pack("<hh", len(index), len(ranges))
            for first, last in ranges:
                data += struct.pack("<HH", first, last)
            for code, length, offset in index:
                data += struct.pack("<HHI", code, length, offset)
    return head + struct.pack("<h", desc.get("count", len(fonts))) + b"".join(records) + data


def main():
    kind, out, desc = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
    data = {"shapes": shapes, "unifont": unifont, "bigfont": bigfont, "control": control}[kind](desc)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
