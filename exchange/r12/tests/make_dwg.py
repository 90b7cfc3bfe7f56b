#!/usr/bin/python3
"""Writes a DWG R12 drawing for the tests, with struct alone.

usage: make_dwg.py OUT.dwg DESC.json

DESC: {"version": "AC1009",
       "header": [[offset, "h"|"b"|"d"|"raw", value], ...],
       "tables": {"LAYER": [{"flags": 0, "name": "0", "color": 7, "ltype": 0}, ...], ...},
       "pad_to": n (optional: the file is cut or padded to n bytes instead)}

Layout: a 1727-byte header block, a 16-byte sentinel, the entities section
(empty here), 32 zero bytes, each table's records followed by 32 zero
bytes in the order BLOCK LAYER STYLE LTYPE VIEW UCS VPORT APPID DIMSTYLE VX,
the blocks section (empty), 32 zero bytes, a 32-byte extras section and the
154-byte trailer whose locator block lies 150 bytes before the end. The
reader checks no CRC, so they are left zero.
"""
import json
import math
import struct
import sys

KINDS = ["BLOCK", "LAYER", "STYLE", "LTYPE", "VIEW", "UCS", "VPORT", "APPID", "DIMSTYLE", "VX"]
SIZES = [45, 41, 198, 191, 153, 109, 253, 37, 324, 43]
HEADER_ENTRY = [44, 54, 64, 74, 84, 1007, 1280, 1298, 1314, 1695]
SENTINEL = bytes([0xC4, 0x6E, 0x68, 0x54, 0xF8, 0x6E, 0x33, 0x30, 0x63, 0x3E, 0xC1, 0x85, 0x2A, 0xDC, 0x94, 0x01])


def put(buf, at, fmt, *values):
    struct.pack_into("<" + fmt, buf, at, *values)


def text(buf, at, width, s):
    b = s.encode("cp932")[: width - 1]
    buf[at : at + len(b)] = b


def record(kind, r):
    size = SIZES[kind]
    b = bytearray(size)
    b[0] = r.get("flags", 0)
    text(b, 1, 33, r.get("name", ""))
    k = KINDS[kind]
    if k == "LAYER":
        put(b, 35, "hh", r.get("color", 7), r.get("ltype", 0))
    elif k == "LTYPE":
        text(b, 35, 48, r.get("description", ""))
        dashes = r.get("dashes", [])
        b[83] = r.get("alignment", 65)
        b[84] = r.get("count", len(dashes))
        put(b, 85, "d", r.get("length", sum(abs(d) for d in dashes)))
        for i, d in enumerate(dashes[:12]):
            put(b, 93 + 8 * i, "d", d)
    elif k == "STYLE":
        put(b, 35, "dd", r.get("height", 0.0), r.get("width", 1.0))
        put(b, 51, "d", math.radians(r.get("oblique", 0.0)))
        b[59] = r.get("generation", 0)
        put(b, 60, "d", r.get("last_height", 0.2))
        text(b, 68, 64, r.get("font", ""))
        text(b, 132, 64, r.get("bigfont", ""))
    elif k == "VPORT":
        put(b, 35, "4d", *r.get("lower_left", [0, 0]), *r.get("upper_right", [1, 1]))
        put(b, 123, "d", r.get("height", 9.0))
        put(b, 131, "2d", *r.get("center", [0, 0]))
        put(b, 147, "d", r.get("aspect", 1.0))
        put(b, 179, "8h", *r.get("modes", [0, 100, 1, 1, 0, 0, 0, 0]))
        put(b, 195, "d", math.radians(r.get("snap_angle", 0.0)))
    elif k == "BLOCK":
        put(b, 35, "I", r.get("offset", 0))
    elif k == "VX":
        put(b, 35, "Ih", r.get("address", 0), r.get("number", 0))
    return bytes(b)


def main():
    out, desc_path = sys.argv[1], sys.argv[2]
    with open(desc_path) as f:
        desc = json.load(f)
    head = bytearray(1727)
    head[0:6] = desc.get("version", "AC1009").encode()[:6]
    for at, kind, value in desc.get("header", []):
        if kind == "raw":
            data = bytes.fromhex(value)
            head[at : at + len(data)] = data
        else:
            put(head, at, kind, value)

    body = bytearray(head) + SENTINEL
    entities_start = len(body)
    entities_end = len(body)
    body += bytes(32)
    entries = []
    tables = desc.get("tables", {})
    for kind, name in enumerate(KINDS):
        records = tables.get(name, [])
        address = len(body)
        for r in records:
            body += record(kind, r)
        body += bytes(32)
        entries.append((kind, SIZES[kind], len(records), address))
    blocks_start = len(body)
    body += bytes(32)
    extras_start = len(body)
    body += bytes(32)

    locator = bytearray(128)
    put(locator, 0, "IIII", entities_start, entities_end, blocks_start, extras_start)
    put(locator, 26, "h", 10)
    for kind, size, count, address in entries:
        put(locator, 28 + 10 * kind, "hhhI", kind, size, count, address)
        put(body, HEADER_ENTRY[kind], "hiI", size, count, address)
    put(body, 20, "IIIII", entities_start, entities_end, blocks_start, 0x40000000, extras_start)
    put(body, 40, "I", 0x80000000)

    trailer_at = len(body)
    trailer = bytearray(154)
    put(trailer, 0, "hh", 16, 138)
    trailer[4:132] = locator
    put(trailer, 132, "I", trailer_at - 16)
    body += trailer
    if "pad_to" in desc:
        n = desc["pad_to"]
        body = body[:n] + bytes(max(0, n - len(body)))
    with open(out, "wb") as f:
        f.write(body)


if __name__ == "__main__":
    main()
