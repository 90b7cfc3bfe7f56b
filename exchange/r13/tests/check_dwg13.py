#!/usr/bin/python3
"""Checks the frame of a DWG R13 file from the format's layouts alone,
independent of the library: the file header and its CRC, every section
locator inside the file, the header variables and class sections with their
sentinels, sizes and CRCs, the object map's sections (sizes, CRCs, handles
in ascending order) and every object the map names (inside the file, its
size words and CRC), the locator-3 block and the picture block.

  check_dwg13.py FILE.dwg [--json]

Prints "ok" (or, with --json, a summary: locators, handles and offsets of
the map, object types) and exits 0 when every check passes; otherwise one
line per fault and exit code 1.
"""
import json
import os
import struct
import sys

# The published CRC and the object map's modular chars from the fixture
# writer and structure checker of the DWG engine's tests (their own code,
# nothing of either library); that checker's faults are this one's too
# (objects naming their own handles, HANDSEED above every handle).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'engine', 'dwg', 'tests',
                                'data'))
import check_dwg  # noqa: E402
from check_dwg import CLASSES_END, CLASSES_START, HEADER_END, HEADER_START, MAGIC  # noqa: E402
from make_dwg import FILE_HEADER_END, crc16  # noqa: E402


def modular_char(data, at, signed):
    if at >= len(data):
        raise ValueError('modular char runs out')
    try:
        return check_dwg.modular(data, at, signed)
    except IndexError:
        raise ValueError('modular char runs out')


def object_type(record):
    """The bit short after an object's size words."""
    bits = ''.join('{:08b}'.format(b) for b in record[:6])
    code = bits[:2]
    if code == '10':
        return 0
    if code == '11':
        return -1
    if code == '01':
        return int(bits[2:10], 2)
    lo, hi = int(bits[2:10], 2), int(bits[10:18], 2)
    return lo | hi << 8


def check(path):
    data = open(path, 'rb').read()
    faults = []
    info = {'size': len(data)}
    if data[:6] != b'AC1012':
        return ['not AC1012: %r' % data[:6]], info
    count = struct.unpack_from('<I', data, 21)[0]
    info['locators'] = count
    if count < 3 or count > 6:
        return ['locator count %d' % count], info
    end = 25 + 9 * count
    locs = []
    for i in range(count):
        n, at, size = struct.unpack_from('<BII', data, 25 + 9 * i)
        locs.append((at, size))
        if n != i:
            faults.append('locator %d numbered %d' % (i, n))
        if at + size > len(data):
            faults.append('locator %d (%d, %d) leaves the file' % (i, at, size))
    info['locator_list'] = locs
    crc = struct.unpack_from('<H', data, end)[0]
    if crc != crc16(data[:end], 0) ^ MAGIC[count]:
        faults.append('file header CRC %04X, not %04X' % (crc, crc16(data[:end], 0) ^ MAGIC[count]))
    if data[end + 2:end + 18] != FILE_HEADER_END:
        faults.append('file header sentinel')
    for name, (at, size), start, stop in (('header', locs[0], HEADER_START, HEADER_END),
                                          ('classes', locs[1], CLASSES_START, CLASSES_END)):
        sec = data[at:at + size]
        if sec[:16] != start or sec[-16:] != stop:
            faults.append('%s section sentinels' % name)
            continue
        n = struct.unpack_from('<I', sec, 16)[0]
        if 16 + 4 + n + 2 + 16 != size:
            faults.append('%s section data size %d in a section of %d' % (name, n, size))
            continue
        got = struct.unpack_from('<H', sec, 20 + n)[0]
        if got != crc16(sec[16:20 + n], 0xC0C1):
            faults.append('%s section CRC %04X, not %04X' % (name, got, crc16(sec[16:20 + n], 0xC0C1)))
    # The object map.
    at, size = locs[2]
    m = data[at:at + size]
    pairs = []
    i = 0
    closed = False
    while i + 2 <= len(m):
        n = struct.unpack_from('>H', m, i)[0]
        if i + n + 2 > len(m) or n < 2:
            faults.append('map section at %d of size %d leaves the map' % (i, n))
            break
        got = struct.unpack_from('>H', m, i + n)[0]
        if got != crc16(m[i:i + n], 0xC0C1):
            faults.append('map section at %d CRC %04X, not %04X' % (i, got, crc16(m[i:i + n], 0xC0C1)))
        if n == 2:
            closed = True
            i += 4
            break
        j, h, o = i + 2, 0, 0
        try:
            while j < i + n:
                dh, j = modular_char(m, j, False)
                do, j = modular_char(m, j, True)
                h, o = h + dh, o + do
                pairs.append((h, o))
        except ValueError as e:
            faults.append('map section at %d: %s' % (i, e))
        i += n + 2
    if not closed:
        faults.append('map has no closing section')
    if i != len(m):
        faults.append('map holds %d bytes past its closing section' % (len(m) - i))
    for a, b in zip(pairs, pairs[1:]):
        if b[0] <= a[0]:
            faults.append('map handles not ascending: %X then %X' % (a[0], b[0]))
            break
    types = {}
    for h, o in pairs:
        if o < 0 or o + 4 > len(data):
            faults.append('object %X at %d leaves the file' % (h, o))
            continue
        n = struct.unpack_from('<H', data, o)[0]
        head = 2
        if n & 0x8000:
            n2 = struct.unpack_from('<H', data, o + 2)[0]
            n = (n & 0x7FFF) | n2 << 15
            head = 4
        if o + head + n + 2 > len(data):
            faults.append('object %X at %d of %d bytes leaves the file' % (h, o, n))
            continue
        got = struct.unpack_from('<H', data, o + head + n)[0]
        if got != crc16(data[o:o + head + n], 0xC0C1):
            faults.append('object %X at %d CRC %04X, not %04X' % (h, o, got, crc16(data[o:o + head + n], 0xC0C1)))
        t = object_type(data[o + head:o + head + 6])
        types[t] = types.get(t, 0) + 1
    info['map'] = pairs
    info['types'] = types
    theirs = check_dwg.check(path)
    if not theirs[0].startswith('ok'):
        faults += theirs
    if count > 3 and locs[3][1] < 20:
        faults.append('locator-3 block of %d bytes' % locs[3][1])
    pic = struct.unpack_from('<I', data, 0x0D)[0]
    if pic:
        if pic + 21 > len(data):
            faults.append('picture at %d leaves the file' % pic)
        else:
            s = struct.unpack_from('<I', data, pic + 16)[0]
            k = data[pic + 20]
            if pic + s + 36 > len(data):
                faults.append('picture block of %d leaves the file' % s)
            for e in range(k):
                code, eat, esize = struct.unpack_from('<BII', data, pic + 21 + 9 * e)
                if eat < pic or eat + esize > pic + s + 36:
                    faults.append('picture entry %d (%d, %d) outside its block at %d' % (e, eat, esize, pic))
        info['picture'] = pic
    return faults, info


def main():
    faults, info = check(sys.argv[1])
    for f in faults:
        print(f)
    if not faults:
        print(json.dumps(info) if '--json' in sys.argv[2:] else 'ok')
    sys.exit(1 if faults else 0)


main()
