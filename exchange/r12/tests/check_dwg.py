#!/usr/bin/python3
"""Checks a DWG R12 file written by the library, with struct alone: the
header CRC, the section table and the ten table descriptors against the
sections they describe, every table record's CRC, and every entity record
of the entities and block entities sections (its length chain and CRC).

usage: check_dwg.py FILE.dwg       prints the faults found; exit 1 if any
"""
import struct
import sys

SIZES = [45, 41, 198, 191, 153, 109, 253, 37, 324, 43]
DESCRIPTOR = [44, 54, 64, 74, 84, 1007, 1280, 1298, 1314, 1695]
SENTINEL = bytes([0xC4, 0x6E, 0x68, 0x54, 0xF8, 0x6E, 0x33, 0x30, 0x63, 0x3E, 0xC1, 0x85, 0x2A, 0xDC, 0x94, 0x01])
# The opening sentinels of the ten tables, the blocks, the extras and the
# trailer, as R11/R12 files of other programs hold them; each section
# closes with their complement.
TABLE_SENTINELS = [bytes.fromhex(h) for h in (
    "dbefb3f0c73e6da6c9b6245c4c6f32cb", "0ec4646fbb1dd38b0049c2ef18ea6ffb", "e23ec182439f617750abc76696000618",
    "ac901aca1cbd951516164c14ce1888af", "c13caa5668f4b41e4b74f408424dbfa5", "604afa3d8490cc5befe7d6a57f1e61cd",
    "f6ed44612adce47b4eb92bbb6660638d", "e125c25036686c0c3bd35d56c1791c3a", "b4183e42c99fffe5b6e2cbb375c3c3b0",
    "e0ca367ccee7586f2b7d745505f1447f")]
BLOCKS_SENTINEL = bytes.fromhex("722b7dec3e8c886c7a720afdc86c8426")
EXTRAS_SENTINEL = bytes.fromhex("d5f9d3bb0aa969a6cd1c87c7ee804b17")
TRAILER_SENTINEL = bytes.fromhex("298dd149a9731fea99de32f94d0ae019")


def closing(sentinel):
    return bytes(b ^ 0xFF for b in sentinel)


def crc(data):
    # CRC-16 of polynomial 0x8005, reflected (0xA001), register from 0xC0C1.
    reg = 0xC0C1
    for b in data:
        reg ^= b
        for _ in range(8):
            reg = (reg >> 1) ^ 0xA001 if reg & 1 else reg >> 1
    return reg


def main():
    raw = open(sys.argv[1], "rb").read()
    faults = []
    if raw[:6] != b"AC1009":
        faults.append("version word %r" % raw[:6])
    head = raw[:1727]
    if struct.unpack_from("<H", head, 1725)[0] != crc(head[:1725]):
        faults.append("header CRC")
    ent_start, ent_end, blk_start, blk_size, extras, top = struct.unpack_from("<IIIIII", head, 20)
    if top != 0x80000000:
        faults.append("offset 40 holds %08x" % top)
    if blk_size >> 24 != 0x40:
        faults.append("block section size without its 0x40")
    if raw[1727:1743] != SENTINEL:
        faults.append("no sentinel behind the header")
    if ent_start != 1743:
        faults.append("entities start %d" % ent_start)

    def records(start, end, where):
        at = start
        while at < end:
            length = struct.unpack_from("<H", raw, at + 2)[0]
            if length < 10 or at + length > end:
                faults.append("%s: record at %d of length %d" % (where, at, length))
                return at
            rec = raw[at : at + length]
            if struct.unpack_from("<H", rec, length - 2)[0] != crc(rec[:-2]):
                faults.append("%s: record CRC at %d (type %d)" % (where, at, rec[0]))
            at += length
        return at

    if records(ent_start, ent_end, "entities") != ent_end:
        faults.append("entities section does not end at %d" % ent_end)
    if raw[ent_end : ent_end + 32] != closing(SENTINEL) + TABLE_SENTINELS[0]:
        faults.append("no sentinels behind the entities")

    expect = ent_end + 32
    for kind, at in enumerate(DESCRIPTOR):
        size, count, offset = struct.unpack_from("<hiI", head, at)
        if size != SIZES[kind]:
            faults.append("table %d record size %d" % (kind, size))
        if offset != expect:
            faults.append("table %d at %d, expected %d" % (kind, offset, expect))
        for i in range(count):
            rec = raw[offset + i * size : offset + (i + 1) * size]
            if struct.unpack_from("<H", rec, size - 2)[0] != crc(rec[:-2]):
                faults.append("table %d record %d CRC" % (kind, i))
            if kind == 0 and not rec[0] & 0x80:
                address = struct.unpack_from("<I", rec, 35)[0]
                # Offsets count from the blocks start.
                if address >> 24 != 0x40 or not address & 0xFFFFFF <= blk_size & 0xFFFFFF:
                    faults.append("block %d address %08x" % (i, address))
        expect = offset + count * size
        after = TABLE_SENTINELS[kind + 1] if kind + 1 < len(TABLE_SENTINELS) else BLOCKS_SENTINEL
        if raw[expect : expect + 32] != closing(TABLE_SENTINELS[kind]) + after:
            faults.append("no sentinels behind table %d" % kind)
        expect += 32
    if blk_start != expect:
        faults.append("block entities at %d, expected %d" % (blk_start, expect))
    blk_end = blk_start + (blk_size & 0xFFFFFF)
    if records(blk_start, blk_end, "blocks") != blk_end:
        faults.append("block entities do not end at %d" % blk_end)
    if raw[blk_end : blk_end + 32] != closing(BLOCKS_SENTINEL) + EXTRAS_SENTINEL:
        faults.append("no sentinels behind the blocks")
    if extras != blk_end + 32:
        faults.append("extras offset %d" % extras)
    if raw[extras : extras + 32] != closing(EXTRAS_SENTINEL) + TRAILER_SENTINEL:
        faults.append("no sentinels behind the extras")
    if len(raw) != extras + 32 + 154:
        faults.append("file length %d" % len(raw))
    else:
        trailer = raw[-154:]
        words = struct.unpack_from("<HH", trailer, 0)
        if words != (16, 138):
            faults.append("trailer words %r" % (words,))
        if struct.unpack_from("<H", trailer, 136)[0] != crc(trailer[:136]):
            faults.append("trailer CRC")
        if struct.unpack_from("<IIII", trailer, 4) != (ent_start, ent_end, blk_start, extras):
            faults.append("trailer locators")
        if trailer[-16:] != closing(TRAILER_SENTINEL):
            faults.append("no sentinel closing the trailer")
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
