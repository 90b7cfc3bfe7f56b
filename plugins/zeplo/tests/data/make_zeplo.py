#!/usr/bin/env python3
"""ZEPLO drawings written and read apart from the plug-in.

  make_zeplo.py write DIR     writes the test drawings into DIR
  make_zeplo.py decode FILE   prints a drawing's records, one a line:
                              line L C T x1 y1 x2 y2 | circle L x y r |
                              arc L x y r a b | text L kind x y w h angle align "chars"
                              (coordinates in drawing units, angles in degrees)

The file is a 1024-byte head of 256 four-byte slots (slot 0 the version 5.0
and slot 1 the scale, both Microsoft Binary Format singles) and then N
records of seven 16-bit little-endian words stored column by column. Double-
byte texts hold JIS X 0208 codes, which the iso2022_jp codec gives.
"""
import struct
import sys
import os


def ieee_to_mbf(v):
    bits = struct.unpack('<I', struct.pack('<f', v))[0]
    exp = min(((bits >> 23) & 0xFF) + 2, 255)
    return (bits & 0x7FFFFF) | ((bits >> 31) << 23) | (exp << 24)


def mbf_to_ieee(m):
    e = (m >> 24) - 2
    if e < 0:
        return 0.0
    bits = (m & 0x7FFFFF) | (((m >> 23) & 1) << 31) | (e << 23)
    return struct.unpack('<f', struct.pack('<I', bits))[0]


def jis_codes(text):
    """The JIS X 0208 codes of a text of double-byte characters."""
    raw = text.encode('iso2022_jp')
    body = raw.replace(b'\x1b$B', b'').replace(b'\x1b(B', b'')
    return [body[i] << 8 | body[i + 1] for i in range(0, len(body), 2)]


def w16(v):
    return v & 0xFFFF


class Drawing:
    def __init__(self, scale=1.0, scale_slot=None):
        self.records = []
        self.scale_slot = ieee_to_mbf(scale) if scale_slot is None else scale_slot

    def rec(self, *w):
        self.records.append([w16(x) for x in w])

    def line(self, layer, x1, y1, x2, y2, colour=1, ltype=1):
        self.rec(2 << 8 | layer, 1, colour << 8 | ltype, x1, -y1, x2, -y2)

    def arc(self, layer, x, y, r, a, b, colour=1, ltype=1):
        self.rec(3 << 8 | layer, 1, colour << 8 | ltype, x, -y, r, 0)
        self.rec(0xFE00, 0, 0, 0, 0, a, b)

    def text(self, layer, x, y, chars, width, height, angle=0, align=0, colour=1, n=None):
        wide = not all(ord(c) < 0x80 for c in chars)
        codes = jis_codes(chars) if wide else [ord(c) for c in chars]
        count = len(codes) if n is None else n
        self.rec((6 if wide else 5) << 8 | layer, 1, colour << 8 | 1, x, -y, count, 0)
        self.rec(0xFE00, width * 2 if wide else width, height, 0, angle, 0, align)
        for i in range(0, len(codes), 6):
            part = codes[i:i + 6] + [0] * (6 - len(codes[i:i + 6]))
            self.rec(0xFE00, *part)

    def end(self):
        self.rec(0xFFFF, 0, 0, 0, 0, 0, 0)

    def bytes(self):
        head = [0] * 256
        head[0] = ieee_to_mbf(5.0)
        head[1] = self.scale_slot
        for s in range(50, 58):
            head[s] = 0x477FFF00
        out = struct.pack('<256I', *head)
        for k in range(7):
            out += struct.pack('<%dH' % len(self.records), *[r[k] for r in self.records])
        return out


def write(folder):
    os.makedirs(folder, exist_ok=True)

    def save(name, data):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)

    # The plan: lines, circles and arcs, texts of three sizes on four layers,
    # with a layer table naming layers 3 and 4 alike.
    d = Drawing(scale=2.0)
    d.line(1, 0, 0, 100, 50, colour=2, ltype=1)
    d.line(2, -10, -20, 30, 40)
    d.arc(1, 50, 50, 10, 18000, 18000)        # a full circle
    d.arc(1, 0, 0, 20, 4550, 9000)            # 45 to 90 degrees
    d.arc(2, 10, 10, 5, 35000, 1000)          # across 0: 20 degrees
    d.text(3, 5, 5, "AB", 2, 3, angle=4599, align=5)
    d.text(4, 6, 6, "漢字", 3, 4)
    d.text(3, 7, 7, "HELLOWORLD", 4, 5, align=10)   # n = 10: two character records
    d.text(4, 8, 8, "CD", 2, 3)                     # reuses the first size
    d.end()
    save('plan.zeplo', d.bytes())
    with open(os.path.join(folder, 'plan.zetzl'), 'w', encoding='cp932') as f:
        f.write('#\n# Tekuma => ZEPLO-File LayerTable\n#\n\n壁\t\t\t\t1\n通り\t\t\t\t3\n通り\t\t\t\t4\n未使用\t\t\t\t99\n')

    # MBF zero in slot 1: the scale is 1.0.
    z = Drawing(scale_slot=ieee_to_mbf(0.0))
    z.line(1, 1, 2, 3, 4)
    z.end()
    save('zero_scale.zeplo', z.bytes())

    # A text whose n asks for more characters than the file holds.
    t = Drawing()
    t.line(1, 0, 0, 1, 1)
    t.rec(5 << 8 | 1, 1, 1 << 8 | 1, 0, 0, 30000, 0)
    t.rec(0xFE00, 2, 3, 0, 0, 0, 0)
    t.rec(0xFE00, ord('X'), ord('Y'), 0, 0, 0, 0)
    save('short_text.zeplo', t.bytes())

    save('head_only.zeplo', Drawing().bytes())            # 1024 bytes
    e = Drawing()
    e.end()
    e.line(1, 0, 0, 1, 1)
    save('end_first.zeplo', e.bytes())                    # no layer before the end


def decode(path):
    data = open(path, 'rb').read()
    n = (len(data) - 1024) // 14
    head = struct.unpack('<256I', data[:1024])
    scale = mbf_to_ieee(head[1]) or 1.0
    cols = [struct.unpack('<%dH' % n, data[1024 + 2 * n * k:1024 + 2 * n * (k + 1)]) for k in range(7)]
    recs = [[cols[k][i] for k in range(7)] for i in range(n)]
    s16 = lambda v: v - 0x10000 if v >= 0x8000 else v
    print('scale %.5f records %d size %d' % (scale, n, len(data)))
    i = 0
    while i < n:
        r = recs[i]
        kind, layer = r[0] >> 8, r[0] & 0xFF
        if kind == 2:
            print('line %d %d %d %g %g %g %g' % (layer, r[2] >> 8, r[2] & 0xFF, s16(r[3]) * scale,
                  -s16(r[4]) * scale, s16(r[5]) * scale, -s16(r[6]) * scale))
        elif kind == 3 and i + 1 < n:
            c = recs[i + 1]
            if c[5] == c[6]:
                print('circle %d %g %g %g' % (layer, s16(r[3]) * scale, -s16(r[4]) * scale, s16(r[5]) * scale))
            else:
                print('arc %d %g %g %g %d %d' % (layer, s16(r[3]) * scale, -s16(r[4]) * scale, s16(r[5]) * scale,
                      c[5], c[6]))
            i += 1
        elif kind in (5, 6) and i + 1 < n:
            f = recs[i + 1]
            count = r[5]
            words = []
            for j in range((count + 5) // 6):
                if i + 2 + j < n:
                    words += recs[i + 2 + j][1:7]
            words = words[:count]
            if kind == 5:
                chars = ''.join(chr(w) for w in words)
            else:
                chars = b''.join(b'\x1b$B' + bytes([w >> 8, w & 0xFF]) + b'\x1b(B' for w in words).decode('iso2022_jp')
            print('text %d %d %g %g %g %g %d %d %d "%s"' % (layer, kind, s16(r[3]) * scale, -s16(r[4]) * scale,
                  f[1] * scale, f[2] * scale, f[4], f[6], count, chars))
            i += 1 + (count + 5) // 6
        elif r[0] == 0xFFFF:
            print('end')
        i += 1


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == 'write':
        write(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == 'decode':
        # Texts as the system keeps them: code page 932.
        sys.stdout.reconfigure(encoding='cp932')
        decode(sys.argv[2])
    else:
        sys.exit(__doc__)
