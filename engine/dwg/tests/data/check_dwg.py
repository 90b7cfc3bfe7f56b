#!/usr/bin/env python3
"""Checks the structure of a DWG R13, R14 or R2000 file by itself (Python's
struct and the published CRC, nothing of the engine):

  check_dwg.py FILE.dwg
  check_dwg.py --objects FILE.dwg   (each object of the map as a line:
                                     its handle and its data bytes, in hex)

- the file header: signature, locator count, locators inside the file, and
  its CRC (seed 0, XORed with the constant of the locator count);
- the header and classes sections: sentinels, size and CRC (seed 0xC0C1);
- the object map: every section's CRC, the closing section 00 02 01 D0, and
  each entry at an object whose size field lies in the file, whose CRC
  agrees and whose own handle is the entry's;
- with ezdxf at hand, HANDSEED above every handle of the map.

Prints "ok" and the counts, or each fault on a line of its own (exit 1).
"""
import os
import struct
import sys

# The published CRC, from the fixture writer beside this script (its own
# table, nothing of the engine).
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_dwg import crc16  # noqa: E402


HEADER_START = bytes.fromhex("CF7B1F23FDDE38A95F7C68B84E6D335F")
HEADER_END = bytes.fromhex("3084E0DC0221C756A0839747B192CCA0")
CLASSES_START = bytes.fromhex("8DA1C4B8C4A9F8C5C0DCF45FE7CFB68A")
CLASSES_END = bytes.fromhex("725E3B473B56073A3F230BA018304975")
MAGIC = {3: 0xA598, 4: 0x8101, 5: 0x3CC4, 6: 0x8461}


class Bits:
    def __init__(self, data, pos):
        self.data, self.bit = data, pos * 8

    def read(self, n):
        v = 0
        for _ in range(n):
            byte = self.data[self.bit // 8]
            v = (v << 1) | ((byte >> (7 - self.bit % 8)) & 1)
            self.bit += 1
        return v

    def bs(self):
        code = self.read(2)
        if code == 0:
            lo, hi = self.read(8), self.read(8)
            return lo | hi << 8
        return self.read(8) if code == 1 else (0 if code == 2 else 256)

    def handle(self):
        code, n = self.read(4), self.read(4)
        v = 0
        for _ in range(n):
            v = (v << 8) | self.read(8)
        return code, v


def modular(data, pos, signed):
    v, shift = 0, 0
    while True:
        b = data[pos]
        pos += 1
        if b & 0x80:
            v |= (b & 0x7F) << shift
            shift += 7
            continue
        if signed:
            v |= (b & 0x3F) << shift
            if b & 0x40:
                v = -v
        else:
            v |= b << shift
        return v, pos


def check(path, objects=None, offsets=None):
    data = open(path, "rb").read()
    faults = []
    sig = data[:6].decode("latin-1").upper()
    if sig not in ("AC1012", "AC1014", "AC1015"):
        return ["signature %r" % sig]
    r2000 = sig == "AC1015"
    count = struct.unpack_from("<I", data, 21)[0]
    if count not in MAGIC:
        return ["locator count %d" % count]
    locators = {}
    for i in range(count):
        n, seeker, size = struct.unpack_from("<BII", data, 25 + 9 * i)
        locators[n] = (seeker, size)
        if seeker + size > len(data):
            faults.append("locator %d (%d, %d) beyond the file" % (n, seeker, size))
    end = 25 + 9 * count
    crc = struct.unpack_from("<H", data, end)[0]
    if crc != crc16(data[:end], 0) ^ MAGIC[count]:
        faults.append("file header CRC %04X" % crc)
    for n, start, stop in ((0, HEADER_START, HEADER_END), (1, CLASSES_START, CLASSES_END)):
        seeker, size = locators.get(n, (0, 0))
        sec = data[seeker:seeker + size]
        if sec[:16] != start or sec[-16:] != stop:
            faults.append("section %d sentinels" % n)
            continue
        inner = struct.unpack_from("<I", sec, 16)[0]
        if inner != size - 38:
            faults.append("section %d size %d of %d" % (n, inner, size))
        if struct.unpack_from("<H", sec, 20 + inner)[0] != crc16(sec[16:20 + inner], 0xC0C1):
            faults.append("section %d CRC" % n)
    seeker, size = locators[2]
    pos, stop = seeker, seeker + size
    entries = []
    closed = False
    while pos + 2 <= stop:
        sec_size = struct.unpack_from(">H", data, pos)[0]
        body = data[pos:pos + sec_size]
        crc = struct.unpack_from(">H", data, pos + sec_size)[0]
        if crc != crc16(body, 0xC0C1):
            faults.append("map section at %d CRC" % pos)
        if sec_size == 2:
            closed = data[pos:pos + 4] == b"\x00\x02\x01\xd0"
            pos += 4
            break
        p, h, o = pos + 2, 0, 0
        while p < pos + sec_size:
            dh, p = modular(data, p, False)
            do, p = modular(data, p, True)
            h, o = h + dh, o + do
            entries.append((h, o))
        pos += sec_size + 2
    if not closed:
        faults.append("the map does not end with 00 02 01 D0")
    if offsets is not None:
        offsets.extend("%X %d" % (h, o) for h, o in entries)
    if objects is not None:
        for h, o in entries:
            ms = struct.unpack_from("<H", data, o)[0]
            head = 2
            if ms & 0x8000:
                ms = (ms & 0x7FFF) | struct.unpack_from("<H", data, o + 2)[0] << 15
                head = 4
            objects.append("%X %s" % (h, data[o + head:o + head + ms].hex().upper()))
    for h, o in entries:
        if o + 2 > len(data):
            faults.append("handle %X at %d beyond the file" % (h, o))
            continue
        ms = struct.unpack_from("<H", data, o)[0]
        head = 2
        if ms & 0x8000:
            ms = (ms & 0x7FFF) | struct.unpack_from("<H", data, o + 2)[0] << 15
            head = 4
        if o + head + ms + 2 > len(data):
            faults.append("object %X at %d runs past the file" % (h, o))
            continue
        if struct.unpack_from("<H", data, o + head + ms)[0] != crc16(data[o:o + head + ms], 0xC0C1):
            faults.append("object %X CRC" % h)
        b = Bits(data, o + head)
        b.bs()
        if r2000:
            b.read(32)
        code, own = b.handle()
        if own != h:
            faults.append("object at %d holds handle %X, the map says %X" % (o, own, h))
    try:
        seed = handseed(data, sig, locators[0])
    except Exception:  # no ezdxf: the check is left out
        seed = None
    if seed is not None and entries and seed <= max(h for h, _ in entries):
        faults.append("HANDSEED %X not above handle %X" % (seed, max(h for h, _ in entries)))
    return faults or ["ok %s %d objects" % (sig, len(entries))]


def handseed(data, sig, locator):
    from ezdxf.addons.dwg import header_section as hs
    from ezdxf.tools.binarydata import BitStream
    seeker, size = locator
    d = data[seeker:seeker + size]
    bs = BitStream(d[20:20 + struct.unpack_from("<L", d, 16)[0]], dxfversion=sig)
    v, lo, hi, skip = {}, hs.ACAD_13, hs.ACAD_LATEST, False
    for cmd, p in hs.load_commands(hs.HEADER_DESCRIPTION):
        if skip:
            skip = False
            continue
        if cmd == hs.CMD_SET_VERSION:
            lo, hi = p
        elif cmd == hs.CMD_SKIP_BITS:
            if lo <= sig <= hi:
                bs.skip(int(p))
        elif cmd == hs.CMD_SKIP_NEXT_IF:
            skip = eval(p, None, {"header": v})
        elif lo <= sig <= hi:
            if p[0] == "$HANDSEED":
                # Read here: ezdxf gives the handle's bytes as hex, the last
                # byte first, so that a last byte 00 (0x500) would be lost.
                bs.read_bits(4)
                count = bs.read_bits(4)
                return int.from_bytes(bytes(bs.read_unsigned_byte() for _ in range(count)), "big")
            v[p[0]] = bs.read_code(p[1])
    return None


if __name__ == "__main__":
    if sys.argv[1] == "--map":
        # Each map entry's handle and offset, then the locators and the
        # image address: the layout an in-place save leaves.
        lines = []
        check(sys.argv[2], offsets=lines)
        data = open(sys.argv[2], "rb").read()
        count = struct.unpack_from("<I", data, 21)[0]
        for i in range(count):
            n, seeker, size = struct.unpack_from("<BII", data, 25 + 9 * i)
            lines.append("locator %d %d %d" % (n, seeker, size))
        lines.append("image %d" % struct.unpack_from("<I", data, 13)[0])
        print("\n".join(lines))
        sys.exit(0)
    if sys.argv[1] == "--objects":
        lines = []
        check(sys.argv[2], lines)
        print("\n".join(lines))
        sys.exit(0)
    out = check(sys.argv[1])
    print("\n".join(out))
    sys.exit(0 if out[0].startswith("ok") else 1)
