#!/usr/bin/python3
"""Writes pieces of DWG R13 files from the format's layouts, independent of
the library: header variables sections (bit-coded) and object maps.

  make_dwg13.py header OUT '{"treedepth": 3020, ...}'   the header section
  make_dwg13.py file OUT '{...}'                        a file: 6-byte word,
      the section locators at 26/30 (header) and 44/48 (object map)
  make_dwg13.py map OUT '[[handle, offset], ...]'       the object map alone
  make_dwg13.py tables OUT '[{"t": 48, ...}, ...]'     symbol-table objects
      in a row (control objects, records of every kind, MLINESTYLE and other
      objects), each a record as below
  make_dwg13.py record OUT '{"type": 19, ...}'          one entity object
      record: size word, the bit-coded common data, body and references,
      two CRC bytes (not checked by readers); the bodies of the curves,
      texts, inserts, polylines, dimensions and leaders, and of 3DFACE,
      POINT, RAY, MTEXT, MLINE, REGION/3DSOLID/BODY (the modeler's blocks)
      and the OLE frame (type 500), of SOLID, TRACE, SPLINE (scenarios 1
      and 2), XLINE, TOLERANCE and VIEWPORT ("mview": its extended data's
      value sequence with frozen layers by handle)

  make_dwg13.py dwg OUT.dwg OUT.dxf '{...}'              a whole DWG R13 file
      (file header, sentinels, header variables, classes, tables, blocks,
      entities and the object map, every CRC computed) and its ezdxf twin,
      through the engine's fixture writer (which knows these layouts from
      the format, nothing of either library), with the R13 cases added:
      "paper" entities in paper space; "rewritten" {index: {fields}}: that
      model-space entity written again by a later save, its old copy left
      in the file outside the map; "preview" {index: n}: an n-byte preview
      image in that entity (33000 makes an object of more than 32 KiB).
      "inserts" {"count": n, "blocks": k}: k one-line blocks inserted n
      times in turn. ELLIPSE, SOLID, TRACE, XLINE, TOLERANCE, VIEWPORT,
      SPLINE by "controls" and "knots", INSERT with "attribs", POLYLINE
      with "vertices", and "RECORD" {"fields": {...}}: any object the
      record command writes, placed in the file; "RUN" {"owner": {...},
      "owned": [{...}...], "seqend": true}: an owner's record and those it
      owns, each by their fields. The description is the
      engine writer's ("version" AC1012 forced; "generate" its lines and
      circles on layers; "mix" adds ARCs, TEXTs, INSERTs with an ATTRIB,
      POLYLINEs of four vertices and linear and aligned DIMENSIONs with their
      blocks). "picture": n: an n-byte picture block at the file's end.

Values not given are 0 (texts empty, handles of no bytes). "lead" puts that
many zero bits in front of the header fields, "handseed" is the seed's bytes
as hexadecimal text.
"""
import json
import struct
import sys


class Bits:
    def __init__(self):
        self.bits = []

    def put(self, value, n):
        for i in range(n - 1, -1, -1):
            self.bits.append((value >> i) & 1)

    def raw(self, data):
        for b in data:
            self.put(b, 8)

    def B(self, v):
        self.put(1 if v else 0, 1)

    def BS(self, v):
        v &= 0xFFFF
        if v == 0:
            self.put(2, 2)
        elif v == 256:
            self.put(3, 2)
        elif v < 256:
            self.put(1, 2)
            self.put(v, 8)
        else:
            self.put(0, 2)
            self.raw(struct.pack('<H', v))

    def BL(self, v):
        if v == 0:
            self.put(2, 2)
        elif v < 256:
            self.put(1, 2)
            self.put(v, 8)
        else:
            self.put(0, 2)
            self.raw(struct.pack('<I', v))

    def BD(self, v):
        if v == 0.0:
            self.put(2, 2)
        elif v == 1.0:
            self.put(1, 2)
        else:
            self.put(0, 2)
            self.raw(struct.pack('<d', v))

    def RD(self, v):
        self.raw(struct.pack('<d', v))

    def TV(self, text):
        data = text.encode('cp932')
        self.BS(len(data))
        self.raw(data)

    def H(self, code, hextext):
        data = bytes.fromhex(hextext) if hextext else b''
        self.put(code, 4)
        self.put(len(data), 4)
        self.raw(data)

    def data(self):
        bits = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int(''.join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


def header(v):
    g = lambda name: v.get(name, 0)
    b = Bits()
    b.put(0, v.get('lead', 0))
    for name in ['dimaso', 'dimsho', '-', 'plinegen', 'orthomode', 'regenmode', 'fillmode', 'qtextmode',
                 'psltscale', 'limcheck', 'blipmode', 'handling', 'skpoly', 'angdir', 'splframe', 'attreq',
                 'attdia', 'mirrtext', 'worldview', '-', 'tilemode', 'plimcheck', 'visretain', 'delobj',
                 'dispsilh', '-']:
        b.B(g(name))
    for name in ['saveimages', 'dragmode', 'treedepth']:
        b.BS(g(name))
    for name in ['lunits', 'luprec', 'aunits', 'auprec', 'osmode', 'attmode', 'coords', 'pdmode', 'pickstyle',
                 'useri1', 'useri2', 'useri3', 'useri4', 'useri5', 'splinesegs', 'surfu', 'surfv', 'surftype',
                 'surftab1', 'surftab2', 'splinetype', 'shadedge', 'shadedif', 'unitmode', 'maxactvp', '-',
                 'cmljust', '-']:
        b.BS(g(name))
    for name in ['ltscale', 'textsize', 'tracewid', 'sketchinc', 'filletrad', 'thickness', 'angbase', 'pdsize',
                 'plinewid', 'userr1', 'userr2', 'userr3', 'userr4', 'userr5', 'chamfera', 'chamferb', 'chamferc',
                 'chamferd', '-', 'cmlscale', 'celtscale']:
        b.BD(float(g(name)))
    b.TV(v.get('menu', ''))
    b.raw(bytes(8))
    for _ in range(7):
        b.put(0, 8)
    b.put(0, 5)
    b.B(0)
    b.put(0, 2)
    b.put(0, 8)
    b.B(0)
    b.put(0, 2)
    b.put(0, 5)
    b.BS(g('cecolor'))
    b.H(v.get('seedcode', 0), v.get('handseed', ''))
    b.H(5, v.get('clayer', ''))
    for name in ['textstyle', 'celtype', 'dimstyle', 'cmlstyle']:
        b.H(5, v.get(name, ''))
    for _ in range(3 * 3):
        b.BD(0.0)
    for _ in range(4):
        b.RD(0.0)
    b.BD(0.0)
    for _ in range(9):
        b.BD(0.0)
    b.H(5, v.get('pucsname', ''))
    for x in v.get('insbase', [0, 0, 0]) + [0.0] * 6:
        b.BD(float(x))
    for x in v.get('limmin', [0, 0]) + v.get('limmax', [0, 0]):
        b.RD(float(x))
    b.BD(float(g('elevation')))
    for _ in range(9):
        b.BD(0.0)
    b.H(5, v.get('ucsname', ''))
    for _ in range(11):
        b.B(0)
    b.put(0, 2)
    b.B(g('dimsah'))
    b.B(0)
    b.put(0, 12)
    b.B(0)
    b.B(0)
    b.put(0, 8)
    b.put(0, 9)
    b.put(0, 7)
    b.B(0)
    b.put(0, 16)
    b.put(0, 16)
    for _ in range(6):
        b.BS(0)
    b.H(5, v.get('dimtxsty', ''))
    for name in ['dimscale'] + ['-'] * 16:
        b.BD(float(g(name)))
    for _ in range(5):
        b.TV('')
    for name in ['dimclrd', 'dimclre', 'dimclrt']:
        b.BS(g(name))
    return b.data()


def mc_unsigned(v):
    out = bytearray()
    while v > 127:
        out.append((v & 0x7F) | 0x80)
        v >>= 7
    out.append(v)
    return bytes(out)


def mc_signed(v):
    neg = v < 0
    m = -v if neg else v
    out = bytearray()
    while m > 63:
        out.append((m & 0x7F) | 0x80)
        m >>= 7
    out.append(m | (0x40 if neg else 0))
    return bytes(out)


def object_map(pairs):
    out = bytearray()
    i = 0
    while i < len(pairs):
        data = bytearray()
        h = o = 0
        while i < len(pairs) and len(data) < 2016:
            data += mc_unsigned(pairs[i][0] - h) + mc_signed(pairs[i][1] - o)
            h, o = pairs[i]
            i += 1
        out += struct.pack('>H', len(data) + 2) + data + b'\xff\xff'
    return bytes(out + b'\x00\x02\x01\xd0')


def record(v):
    v = with_mview(v)
    b = Bits()
    b.BS(v['type'])
    b.H(0, v.get('handle', ''))
    for app, data in v.get('eed', []):
        payload = bytes.fromhex(data)
        b.BS(len(payload))
        handle = bytes.fromhex(app)
        b.put(0x50 + len(handle) if 'count' not in v else v['count'], 8)
        b.raw(handle + payload)
    b.BS(0)
    # No preview image; the data's size in bits, filled in once known.
    b.B(0)
    size_at = len(b.bits)
    b.raw(struct.pack('<I', 0))
    mode = v.get('mode', 2)
    b.B(mode >> 1)
    b.B(mode & 1)
    b.B(1)
    b.B(0)
    b.B(v.get('bylayer', 1))
    b.B(v.get('nolinks', 1))
    b.BS(v.get('color', 256))
    b.BD(v.get('ltscale', 1.0))
    b.BS(0)
    t = v['type']
    f = lambda name, n=1: [float(x) for x in v.get(name, [0.0] * n)]
    if t == 19:
        for x in f('start', 3) + f('end', 3) + [v.get('thickness', 0.0)] + f('extrusion', 3):
            b.BD(x)
    elif t == 18:
        for x in f('center', 3) + [v.get('radius', 0.0), v.get('thickness', 0.0)] + f('extrusion', 3):
            b.BD(x)
    elif t == 17:
        for x in f('center', 3) + [v.get('radius', 0.0), v.get('thickness', 0.0)] + f('extrusion', 3) + \
                [v.get('start', 0.0), v.get('end', 0.0)]:
            b.BD(x)
    elif t == 35:
        for x in f('center', 3) + f('major', 3) + f('extrusion', 3) + [v.get('ratio', 0.0), v.get('start', 0.0),
                                                                      v.get('end', 0.0)]:
            b.BD(x)
    elif t == 4:
        b.TV(v.get('name', ''))
    elif t in (1, 2, 3):
        # TEXT, ATTRIB, ATTDEF: ATTRIB's elevation code may be forced
        # ("elevcode"), a height of 0.0 read 8 bytes before the real one
        # ("height0"); angles in radians.
        z = float(v.get('elevation', 0.0))
        if t == 2 and 'elevcode' in v:
            b.put(v['elevcode'], 2)
            if v['elevcode'] == 0:
                b.RD(z)
        else:
            b.BD(z)
        for x in f('insert', 2) + f('align', 2):
            b.RD(x)
        for x in v.get('extrusion', [0, 0, 1]):
            b.BD(float(x))
        for x in (v.get('thickness', 0.0), v.get('oblique', 0.0), v.get('rotation', 0.0)):
            b.BD(float(x))
        if v.get('height0'):
            b.raw(b'\x80' + bytes(7))
        b.BD(float(v.get('height', 2.5)))
        b.BD(float(v.get('width', 1.0)))
        b.TV(v.get('text', ''))
        for name in ('generation', 'halign', 'valign'):
            b.BS(v.get(name, 0))
        if t != 1:
            b.TV(v.get('tag', ''))
            b.BS(v.get('fieldlength', 0))
            b.put(v.get('flags', 0), 8)
        if t == 3:
            b.TV(v.get('prompt', ''))
    elif t in (7, 8):
        for x in f('insert', 3) + [float(x) for x in v.get('scale', [1, 1, 1])] + [v.get('rotation', 0.0)]:
            b.BD(float(x))
        for x in v.get('extrusion', [0, 0, 1]):
            b.BD(float(x))
        b.B(v.get('attribs', 0))
        if t == 8:
            b.BS(v.get('columns', 1))
            b.BS(v.get('rows', 1))
            b.BD(float(v.get('colspacing', 0.0)))
            b.BD(float(v.get('rowspacing', 0.0)))
    elif t == 15:
        b.BS(v.get('flags', 0))
        b.BS(v.get('curve', 0))
        for x in (v.get('startwidth', 0.0), v.get('endwidth', 0.0), v.get('thickness', 0.0), v.get('elevation', 0.0)):
            b.BD(float(x))
        for x in v.get('extrusion', [0, 0, 1]):
            b.BD(float(x))
    elif t == 16:
        b.put(v.get('spline', 0), 8)
        b.put(v.get('closed', 0), 8)
    elif t == 29:
        b.BS(v.get('vertices', 0))
        b.BS(v.get('faces', 0))
    elif t == 30:
        for name in ('flags', 'curve', 'm', 'n', 'mdensity', 'ndensity'):
            b.BS(v.get(name, 0))
    elif 10 <= t <= 13:
        b.put(v.get('flags', 0), 8)
        for x in f('location', 3):
            b.BD(x)
        if t == 10:
            b.BD(float(v.get('startwidth', 0.0)))
            if v.get('startwidth', 0.0) >= 0:
                b.BD(float(v.get('endwidth', 0.0)))
            b.BD(float(v.get('bulge', 0.0)))
            b.BD(float(v.get('tangent', 0.0)))
    elif t == 14:
        for x in v.get('faces', [1, 2, 3, 4]):
            b.BS(x)
    elif 20 <= t <= 26:
        # The common dimension part, then the kind's points.
        for x in v.get('extrusion', [0, 0, 1]):
            b.BD(float(x))
        for x in v.get('textpoint', [0, 0])[:2]:
            b.RD(float(x))
        b.BD(float(v.get('textz', 0.0)))
        b.put(v.get('flags', 0), 8)
        b.TV(v.get('text', ''))
        b.BD(float(v.get('textrotation', 0.0)))
        b.BD(float(v.get('horizontal', 0.0)))
        for x in (1.0, 1.0, 1.0, 0.0):
            b.BD(x)
        for x in v.get('clone', [0, 0])[:2]:
            b.RD(float(x))
        p3 = lambda name: [b.BD(float(x)) for x in v.get(name, [0, 0, 0])]
        if t == 20:
            p3('p10'), p3('p13'), p3('p14')
            b.put(v.get('ordinate', 1), 8)
        elif t in (21, 22):
            p3('p13'), p3('p14'), p3('p10')
            b.BD(float(v.get('extrotation', 0.0)))
            if t == 21:
                b.BD(float(v.get('rotation', 0.0)))
        elif t == 23:
            p3('p10'), p3('p13'), p3('p14'), p3('p15')
        elif t == 24:
            for x in v.get('p16', [0, 0])[:2]:
                b.RD(float(x))
            p3('p13'), p3('p14'), p3('p15'), p3('p10')
        elif t == 25:
            p3('p10'), p3('p15')
            b.BD(float(v.get('leader', 0.0)))
        else:
            p3('p15'), p3('p10')
            b.BD(float(v.get('leader', 0.0)))
    elif t == 45:
        b.B(0)
        b.BS(v.get('annotation', 0))
        b.BS(v.get('path', 0))
        vertices = v.get('vertices', [])
        b.BS(len(vertices))
        for p in vertices:
            for x in p:
                b.BD(float(x))
        for name, d in (('origin', [0, 0, 0]), ('xdir', [1, 0, 0]), ('normal', [0, 0, 1]), ('offset', [0, 0, 0])):
            for x in v.get(name, d):
                b.BD(float(x))
        for x in (v.get('gap', 0.0), v.get('textheight', 0.0), v.get('textwidth', 0.0)):
            b.BD(float(x))
        b.B(v.get('hook', 1))
        b.B(v.get('arrow', 1))
        b.BS(0)
        b.BD(0.18)
        b.put(0, 2)
        b.BS(v.get('leadercolor', 256))
        b.BS(0)
        b.put(0, 2)
    elif t == 33:
        for x in f('insert', 3) + [v.get('size', 1.0), v.get('rotation', 0.0), v.get('width', 1.0),
                                   v.get('oblique', 0.0), v.get('thickness', 0.0)]:
            b.BD(float(x))
        b.BS(v.get('number', 0))
        for x in v.get('extrusion', [0, 0, 1]):
            b.BD(float(x))
    elif t in CURVE_TYPES:
        curve_body(b, v)
    # Faces, solids, points, rays, multilines, multiline texts, OLE frames.
    elif t == 27:
        for x in f('point', 3) + [v.get('thickness', 0.0)] + [float(x) for x in v.get('extrusion', [0, 0, 1])] + \
                [v.get('angle', 0.0)]:
            b.BD(float(x))
    elif t == 28:
        for name in ('c1', 'c2', 'c3', 'c4'):
            for x in f(name, 3):
                b.BD(x)
        b.BS(v.get('edges', 0))
    elif t in (37, 38, 39):
        # Empty bit, a further bit, format version 1, then the model's
        # blocks (hexadecimal) and a block of none; "blocklength" writes the
        # first block's length as given, whatever its bytes.
        b.B(v.get('empty', 0))
        b.B(0)
        b.BS(v.get('version', 1))
        blocks = [bytes.fromhex(x) for x in v.get('acis', [])]
        for k, data in enumerate(blocks):
            b.BL(v['blocklength'] if k == 0 and 'blocklength' in v else len(data))
            b.raw(data)
        b.BL(0)
    elif t == 40:
        for x in f('point', 3) + f('direction', 3):
            b.BD(x)
    elif t == 44:
        for x in f('insert', 3) + [float(x) for x in v.get('extrusion', [0, 0, 1])] + \
                [float(x) for x in v.get('xdir', [1, 0, 0])] + [v.get('width', 0.0), v.get('height', 2.5)]:
            b.BD(float(x))
        b.BS(v.get('attachment', 1))
        b.BS(v.get('direction', 1))
        b.BD(float(v.get('extheight', 0.0)))
        b.BD(float(v.get('extwidth', 0.0)))
        b.TV(v.get('text', ''))
    elif t == 47:
        # "vertices": [[vertex, direction, miter, [[segments], [fills]] per
        # element], ...]; "elements" and "count" override the counts.
        vertices = v.get('vertices', [])
        b.BD(float(v.get('scale', 1.0)))
        b.put(v.get('justification', 0), 8)
        for x in f('start', 3) + [float(x) for x in v.get('extrusion', [0, 0, 1])]:
            b.BD(float(x))
        b.BS(v.get('flags', 0))
        b.put(v.get('elements', len(vertices[0][3]) if vertices else 0), 8)
        b.BS(v.get('count', len(vertices)))
        for vertex, direction, miter, elements in vertices:
            for x in vertex + direction + miter:
                b.BD(float(x))
            for segments, fills in elements:
                for params in (segments, fills):
                    b.BS(len(params))
                    for x in params:
                        b.BD(float(x))
    elif t == 500:
        b.put(0, 73 * 8 + 5)
        b.BS(v.get('version', 2))
        data = bytes.fromhex(v.get('data', ''))
        b.BL(v.get('length', len(data)))
        b.raw(data)
    # Where the handles start.
    size = len(b.bits)
    for i in range(32):
        b.bits[size_at + i] = 0
    for k, byte in enumerate(struct.pack('<I', size)):
        for i in range(8):
            b.bits[size_at + 8 * k + i] = (byte >> (7 - i)) & 1
    if mode == 0:
        b.H(4, v.get('owner', '1F'))
    b.H(3, '')
    b.H(5, v.get('layer', '10'))
    if not v.get('bylayer', 1):
        b.H(5, v.get('ltype', '16'))
    if not v.get('nolinks', 1):
        b.H(4, v.get('previous', '40'))
        b.H(4, v.get('next', '42'))
    if t in (1, 2, 3, 33):
        b.H(5, v.get('style', '11'))
    elif 20 <= t <= 26:
        b.H(5, v.get('dimstyle', '1D'))
        b.H(5, v.get('block', '3E'))
    elif t == 45:
        b.H(5, v.get('annotationref', ''))
        b.H(5, v.get('dimstyle', '1D'))
    elif t in (44, 47):
        b.H(5, v.get('style', '11'))
    elif t in (7, 8):
        b.H(5, v.get('block', '1F'))
        if v.get('attribs', 0):
            for h in v.get('attribrefs', ['50', '51', '52']):
                b.H(4, h)
    elif t in CURVE_TYPES:
        curve_handles(b, v)
    data = b.data()
    return struct.pack('<H', len(data)) + data + b'\0\0'


# SOLID, TRACE, VIEWPORT, SPLINE, XLINE and TOLERANCE.
CURVE_TYPES = (31, 32, 34, 36, 41, 46)


def curve_body(b, v):
    t = v['type']
    p3 = lambda name, d=(0, 0, 0): [b.BD(float(x)) for x in v.get(name, d)]
    if t in (31, 32):
        b.BD(float(v.get('thickness', 0.0)))
        b.BD(float(v.get('elevation', 0.0)))
        for corner in v.get('corners', [[0, 0]] * 4):
            b.RD(float(corner[0]))
            b.RD(float(corner[1]))
        p3('extrusion', (0, 0, 1))
    elif t == 34:
        p3('center')
        b.BD(float(v.get('width', 0.0)))
        b.BD(float(v.get('height', 0.0)))
    elif t == 36:
        # Scenario and degree as bit shorts of one byte.
        for name, d in (('scenario', 1), ('degree', 3)):
            b.put(1, 2)
            b.put(v.get(name, d), 8)
        if v.get('scenario', 1) == 2:
            b.BD(float(v.get('fittol', 0.0)))
            p3('start_tangent')
            p3('end_tangent')
            fit = v.get('fit', [])
            b.BS(v.get('fitcount', len(fit)))
            for p in fit:
                for x in p:
                    b.BD(float(x))
        elif v.get('scenario', 1) == 1:
            for name in ('rational', 'closed', 'periodic'):
                b.B(v.get(name, 0))
            b.BD(float(v.get('knottol', 0.0)))
            b.BD(float(v.get('ctltol', 0.0)))
            knots, controls = v.get('knots', []), v.get('controls', [])
            b.BS(v.get('knotcount', len(knots)))
            b.BS(v.get('controlcount', len(controls)))
            b.B(v.get('weighted', 0))
            for k in knots:
                b.BD(float(k))
            for p in controls:
                for x in p[:3]:
                    b.BD(float(x))
                if v.get('weighted', 0):
                    b.BD(float(p[3]))
    elif t == 41:
        p3('point')
        p3('direction', (1, 0, 0))
    elif t == 46:
        b.BS(0)
        b.BD(float(v.get('height', 0.0)))
        b.BD(float(v.get('gap', 0.0)))
        p3('insert')
        p3('xdir', (1, 0, 0))
        p3('normal', (0, 0, 1))
        b.TV(v.get('text', ''))


def with_mview(v):
    # "mview": {"frozen": [layer handles], "cut": n}: the viewport's "ACAD"
    # extended data, its value sequence with those frozen layers (cut after
    # n values).
    if 'mview' not in v:
        return v
    m = v['mview']
    text = lambda t: b'\x00' + struct.pack('<H', len(t)) + b'\x1e' + t.encode()
    short = lambda x: b'\x46' + struct.pack('<h', x)
    real = lambda x: b'\x28' + struct.pack('<d', x)
    point = lambda p: b'\x0a' + struct.pack('<3d', *p)
    values = [text(m.get('marker', 'MVIEW')), b'\x02\x00', short(16), point((1, 2, 3)), point((0, 0, 1))]
    values += [real(x) for x in (0.5, 9, 7.5, 4.5, 50, 0, 0)] + [short(x) for x in (0, 100, 1, 3, 0, 1, 0, 0)]
    values += [real(x) for x in (0, 0, 0, 10, 10, 5, 5)] + [short(1), b'\x02\x00']
    values += [b'\x03' + bytes.fromhex(h.rjust(16, '0')) for h in m.get('frozen', [])] + [b'\x02\x01', b'\x02\x01']
    values = values[:m.get('cut', len(values))]
    return dict(v, eed=list(v.get('eed', [])) + [['12', b''.join(values).hex()]])


def curve_handles(b, v):
    if v['type'] == 46:
        b.H(5, v.get('dimstyle', '1D'))
    elif v['type'] == 34:
        b.H(5, v.get('vpheader', ''))


# The whole file's ELLIPSE, SPLINE (by control points; the engine's writer
# has those by fit points), SOLID, TRACE, XLINE, TOLERANCE and VIEWPORT; an
# INSERT with attributes and a POLYLINE with vertices; "RECORD" for any
# other object record() knows.
CURVE_KINDS = {'ELLIPSE': 35, 'SOLID': 31, 'TRACE': 32, 'XLINE': 41, 'TOLERANCE': 46, 'VIEWPORT': 34}


def curve_entity(w, handle, e, mode, owner, prev, nxt):
    kind = e['type']
    if kind == 'RECORD':
        # Any object record() writes ("fields"), with the whole file's
        # handle, space, layer and links.
        hx = lambda n: ('%X' % n).rjust(len('%X' % n) + len('%X' % n) % 2, '0') if n else ''
        f = dict(e['fields'], handle=hx(handle), mode=mode, layer=hx(w.layer_handles[e.get('layer', '0')]),
                 nolinks=0, previous=hx(prev), next=hx(nxt))
        if mode == 0:
            f['owner'] = hx(owner)
        w.objects[handle] = record(f)
        return True
    if kind == 'DIMENSION':
        # A linear (rotated) or aligned dimension: its points, the text's
        # place, its own block and the STANDARD style.
        hx = lambda n: ('%X' % n).rjust(len('%X' % n) + len('%X' % n) % 2, '0')
        f = {k: e[k] for k in ('p10', 'p13', 'p14', 'textpoint', 'rotation') if k in e}
        f.update(type=22 if e['aligned'] else 21, flags=3, block=hx(w.block_handles[e['block']]),
                 dimstyle=hx(w.dimstyle_handles['STANDARD']))
        curve_entity(w, handle, {'type': 'RECORD', 'layer': e.get('layer', '0'), 'fields': f}, mode, owner, prev,
                     nxt)
        import make_dwg
        data = w.objects[handle][:-2]
        w.objects[handle] = data + struct.pack('<H', make_dwg.crc16(data, 0xC0C1))
        return True
    if kind == 'RUN':
        # "owner": the fields of an INSERT or POLYLINE record, "owned": those
        # of each record it owns, then its SEQEND unless "seqend" is false;
        # the owned ones linked among themselves and named owned by it.
        subs = [w.new_handle() for _ in e['owned']]
        seqend = w.new_handle() if e.get('seqend', True) else 0
        curve_entity(w, handle, {'type': 'RECORD', 'fields': e['owner']}, mode, owner, prev, nxt)
        for i, (h, fields) in enumerate(zip(subs, e['owned'])):
            curve_entity(w, h, {'type': 'RECORD', 'fields': fields}, 0, handle, subs[i - 1] if i else 0,
                         subs[i + 1] if i + 1 < len(subs) else 0)
        if seqend:
            curve_entity(w, seqend, {'type': 'RECORD', 'fields': {'type': 6}}, 0, handle, 0, 0)
        return True
    if (kind == 'INSERT' and 'attribs' in e) or (kind == 'POLYLINE' and 'vertices' in e):
        # The engine writer's, with the attributes or vertices it owns.
        import make_dwg
        make_dwg.Writer.entity(w, handle, e, mode, owner, prev, nxt)
        return True
    if kind == 'SPLINE' and 'controls' in e:
        b, mark = w.start_entity(36, handle, e, mode)
        b.BS(1)
        b.BS(e.get('degree', 3))
        b.bits(0, 3)
        b.BD(0.0)
        b.BD(0.0)
        b.BS(len(e['knots']))
        b.BS(len(e['controls']))
        b.B(0)
        for k in e['knots']:
            b.BD(float(k))
        for p in e['controls']:
            b.P3([float(x) for x in p])
    elif kind in CURVE_KINDS:
        b, mark = w.start_entity(CURVE_KINDS[kind], handle, e, mode)
        p3 = lambda name, d=(0, 0, 0): b.P3([float(x) for x in (list(e.get(name, d)) + [0.0])[:3]])
        if kind == 'ELLIPSE':
            p3('center')
            p3('major', (1, 0, 0))
            p3('extrusion', (0, 0, 1))
            for name, d in (('ratio', 1.0), ('start', 0.0), ('end', 6.283185307179586)):
                b.BD(float(e.get(name, d)))
        elif kind in ('SOLID', 'TRACE'):
            b.BD(0.0)
            b.BD(float(e.get('elevation', 0.0)))
            for corner in e['corners']:
                b.RD(float(corner[0]))
                b.RD(float(corner[1]))
            b.P3((0.0, 0.0, 1.0))
        elif kind == 'XLINE':
            p3('point')
            p3('direction', (1, 0, 0))
        elif kind == 'TOLERANCE':
            b.BS(0)
            b.BD(0.18)
            b.BD(0.09)
            p3('insert')
            p3('xdir', (1, 0, 0))
            p3('normal', (0, 0, 1))
            b.T(w.text(e.get('text', '')))
        else:
            p3('center')
            b.BD(float(e.get('width', 1.0)))
            b.BD(float(e.get('height', 1.0)))
    else:
        return False
    w.entity_handles(b, mark, e, mode, owner, prev, nxt)
    if kind == 'TOLERANCE':
        b.H(5, w.dimstyle_handles.get(e.get('dimstyle', 'STANDARD').upper(), 0))
    elif kind == 'VIEWPORT':
        b.H(5, 0)  # no viewport entity header
    w.object(handle, b)
    return True


def curve_writer(w):
    # The handles of the dimension styles, which tolerances refer to.
    w.dimstyle_handles = {}
    write = w.dimstyle

    def dimstyle(handle, ds):
        w.dimstyle_handles[ds['name'].upper()] = handle
        write(handle, ds)
    w.dimstyle = dimstyle


def curve_twin(twin, desc):
    # The kinds the engine's twin writer leaves out, in the twin too.
    import ezdxf
    import math
    doc = ezdxf.readfile(twin)
    added = 0
    spaces = [(doc.modelspace(), desc.get('entities', [])), (doc.layout(), desc.get('paper', []))]
    spaces += [(doc.blocks.get(b['name']), b.get('entities', [])) for b in desc.get('blocks', [])]
    for space, entities in spaces:
        for e in entities:
            kind = e['type']
            a = {'layer': e.get('layer', '0'), 'color': e.get('color', 256)}
            pt = lambda name, d=(0, 0, 0): tuple((list(e.get(name, d)) + [0.0])[:3])
            if kind == 'ELLIPSE':
                space.add_ellipse(pt('center'), pt('major', (1, 0, 0)), e.get('ratio', 1.0), e.get('start', 0.0),
                                  e.get('end', 6.283185307179586), dxfattribs=a)
            elif kind == 'SPLINE':
                if 'controls' in e:
                    s = space.add_open_spline(e['controls'], degree=e.get('degree', 3), knots=e['knots'], dxfattribs=a)
                else:
                    s = space.add_spline(fit_points=e.get('fit', []), dxfattribs=a)
            elif kind in ('SOLID', 'TRACE'):
                z = float(e.get('elevation', 0.0))
                corners = [(c[0], c[1], z) for c in e['corners']]
                (space.add_solid if kind == 'SOLID' else space.add_trace)(corners, dxfattribs=a)
            elif kind == 'XLINE':
                space.add_xline(pt('point'), pt('direction', (1, 0, 0)), dxfattribs=a)
            elif kind == 'TOLERANCE':
                a.update(insert=pt('insert'), x_axis_vector=pt('xdir', (1, 0, 0)), content=e.get('text', ''))
                space.new_entity('TOLERANCE', dxfattribs=a)
            elif kind == 'POLYLINE' and 'vertices' in e:
                # A vertex's one width (its sign aside) at both ends.
                space.add_polyline2d([(v[0], v[1], abs(v[2]) if len(v) > 2 else 0, abs(v[2]) if len(v) > 2 else 0)
                                      for v in e['vertices']], format='xyse', dxfattribs=a)
            elif kind == 'DIMENSION':
                a.update(geometry=e['block'], dimstyle='Standard', dimtype=(1 if e['aligned'] else 0) | 32,
                         defpoint=pt('p10'), defpoint2=pt('p13'), defpoint3=pt('p14'), text_midpoint=pt('textpoint'),
                         text='')
                if not e['aligned']:
                    a.update(angle=math.degrees(e.get('rotation', 0.0)))
                space.new_entity('DIMENSION', dxfattribs=a)
            elif kind == 'VIEWPORT':
                space.add_viewport(center=pt('center')[:2], size=(e.get('width', 1.0), e.get('height', 1.0)),
                                   view_center_point=(0, 0), view_height=1.0, dxfattribs=a)
            else:
                continue
            added += 1
    if added:
        doc.saveas(twin)


def view_part(b, v):
    # What a VIEW and a VPORT store alike, up to the view mode.
    for x in v.get('center', [0, 0]):
        b.RD(float(x))
    for x in v.get('target', [0, 0, 0]) + v.get('dir', [0, 0, 1]):
        b.BD(float(x))
    for x in (v.get('twist', 0.0), v.get('lens', 50.0), 0.0, 0.0):
        b.BD(x)


def table_object(v):
    """One table object: a control object ("entries": [[code, handle], ...]),
    a record of its kind, an MLINESTYLE or any other object."""
    b = Bits()
    t = v['t']
    def refs(names):
        for n in names:
            b.H(*v.get(n, [4, '']))
            if n == 'owner' and t not in (48, 50, 52, 56, 60, 62, 64, 66, 68, 70):
                reactors(v.get('tail', 0))

    def reactors(n):
        for i in range(n):
            b.H(4, '%X' % (0x70 + i))
    if t in (48, 50, 52, 56, 60, 62, 64, 66, 68, 70):
        b.BS(t)
        b.H(0, v.get('handle', ''))
        b.BS(0)
        b.raw(struct.pack('<I', v.get('long', 0)))
        b.BL(v.get('bits', 0))
        b.BS(v.get('count', len(v.get('entries', []))))
        refs(['owner'])
        reactors(v.get('bits', 0))
        refs(['xdic'])
        for code, h in v.get('entries', []):
            b.H(code, h)
    elif t == 73:
        b.BS(73)
        b.H(0, v.get('handle', ''))
        b.put(0, 44)
        b.TV(v.get('name', ''))
        b.TV(v.get('description', ''))
        b.BS(v.get('flags', 0))
        b.BS(v.get('fill', 256))
        b.BD(v.get('start', 0.0))
        b.BD(v.get('end', 0.0))
        b.put(len(v.get('elements', [])), 8)
        for offset, color, lt in v.get('elements', []):
            b.BD(offset)
            b.BS(color)
            b.BS(lt)
    elif t == 49:
        b.BS(49)
        b.H(0, v.get('handle', ''))
        b.BS(0)
        b.raw(struct.pack('<I', v.get('size', 0)))
        b.BL(v.get('tail', 0))
        b.TV(v.get('name', ''))
        # The block flags as DXF gives them (1 anonymous, 2 attributes, 4
        # external reference, 8 overlay, 16 dependent, 64 the 64-flag): the
        # 64-flag, the reference index, then the five bits.
        flags = v.get('flags', 0)
        b.B(flags & 64)
        b.BS(0)
        for bit in (16, 1, 2, 4, 8):
            b.B(flags & bit)
        for x in v.get('base', [0, 0, 0]):
            b.BD(float(x))
        b.TV(v.get('path', ''))
        refs(['owner', 'xdic', 'null', 'block', 'first', 'last', 'endblk'])
    elif t in (51, 53, 57, 61, 63, 65, 67, 69, 71):
        b.BS(t)
        b.H(0, v.get('handle', ''))
        b.BS(0)
        b.raw(struct.pack('<I', v.get('size', 0)))
        b.BL(v.get('tail', 0))
        b.TV(v.get('name', ''))
        if t == 51:
            b.put(v.get('flags', 0), 8)
            b.BS(v.get('color', 7))
            refs(['owner', 'xdic', 'xref'])
            b.H(*v.get('ltype', [5, '16']))
        elif t == 57:
            b.put(v.get('flags', 0), 4)
            b.TV(v.get('description', ''))
            b.BD(v.get('length', 0.0))
            b.put(v.get('alignment', 65), 8)
            dashes = v.get('dashes', [])
            b.put(len(dashes), 8)
            for d in dashes:
                b.BD(d)
                b.BS(0)
                b.RD(0.0)
                b.RD(0.0)
                b.BD(1.0)
                b.BD(0.0)
                b.BD(0.0)
            b.raw(bytes(256))
            refs(['owner', 'xdic', 'xref'])
            for _ in dashes:
                b.H(5, '')
        elif t == 67:
            b.put(v.get('flags', 0), 4)
            b.put(v.get('extra', 0), 8)
            refs(['owner', 'xdic', 'xref'])
        elif t == 53:
            b.put(v.get('flags', 0), 6)
            for x in (v.get('height', 0.0), v.get('width', 1.0), v.get('oblique', 0.0)):
                b.BD(x)
            b.put(v.get('generation', 0), 8)
            b.BD(v.get('last', 2.5))
            b.TV(v.get('font', ''))
            b.TV(v.get('bigfont', ''))
            refs(['owner', 'xdic', 'xref'])
        elif t == 69:
            b.put(v.get('flags', 0), 4)
            for i in range(11):
                b.B(1 if i == 0 and v.get('dimtol') else 0)
            b.put(v.get('dimaltd', 2), 8)
            b.put(v.get('dimzin', 0), 8)
            b.B(0)
            b.B(1)  # dimsd2
            b.put(0, 8)
            b.put(0, 8)
            b.put(v.get('dimjust', 0), 3)
            b.put(0, 2)
            b.put(v.get('dimfit', 3), 3)
            b.B(0)
            for x in (0, 0, 0, v.get('dimtad', 0)):
                b.put(x, 8)
            for x in (v.get('dimunit', 2), 0, v.get('dimdec', 4), 4, 2, 2):
                b.BS(x)
            for i in range(17):
                b.BD(v.get('dimscale', 1.0) if i == 0 else 0.18)
            for x in (v.get('dimpost', ''), '', '', '', ''):
                b.TV(x)
            for x in (0, 0, v.get('dimclrt', 0)):
                b.BS(x)
            b.B(0)
            refs(['owner', 'xdic', 'xref', 'txsty'])
        elif t == 63:
            b.put(v.get('flags', 0), 4)
            for x in v.get('origin', [0, 0, 0]) + v.get('x', [1, 0, 0]) + v.get('y', [0, 1, 0]):
                b.BD(float(x))
            refs(['owner', 'xdic', 'xref'])
        elif t == 61:
            b.put(v.get('flags', 0), 6)
            b.RD(v.get('height', 0.0))
            b.BD(v.get('width', 0.0))
            view_part(b, v)
            b.B(v.get('mode', 0))
            b.put(0, 4)
            refs(['owner', 'xdic', 'xref'])
        elif t == 65:
            b.put(v.get('flags', 0), 6)
            h = v.get('height', 0.0)
            b.RD(h)
            if h != 0.0:
                b.BD(v.get('width', 0.0))
            view_part(b, v)
            b.B(0)
            b.put(0, 3)
            for x in (0.0, 0.0, 1.0, 1.0):
                b.RD(x)
            b.put(0, 1)
            b.BS(v.get('zoom', 100))
            for x in (1, 3 & 1, v.get('snap', 0), 0):
                b.B(x)
            for x in (0.5, 0.5):
                b.RD(x)
            b.B(0)
            b.B(0)
            b.BS(0)
            b.BD(v.get('snapangle', 0.0))
            for x in (0.0, 0.0, 1.0, 1.0):
                b.RD(x)
            refs(['owner', 'xdic', 'xref'])
        else:
            b.put(v.get('flags', 0), 5)
            refs(['owner', 'xdic', 'xref', 'viewport', 'next'])
    else:
        b.BS(t)
        b.H(0, v.get('handle', ''))
        b.raw(bytes(8))
    data = b.data()
    return struct.pack('<H', len(data)) + data + b'\0\0'


def dimension(i, name):
    """The i-th dimension of a "mix" (linear ones and aligned ones in
    turn) and its block "name": the two extension lines, the dimension
    line, an arrow (SOLID) at each end and the measurement (TEXT), as
    STANDARD (arrows and text 0.18) draws them."""
    import math
    aligned = i % 2 == 1
    length = 2.0 + i % 7
    p13 = [3.0 * i, 5000.0 + i % 50, 0.0]
    p14 = [p13[0] + length, p13[1] + (1.0 if aligned else 0.5), 0.0]
    if aligned:
        dx, dy = p14[0] - p13[0], p14[1] - p13[1]
        d = math.hypot(dx, dy)
        ux, uy = dx / d, dy / d
        nx, ny = -uy, ux
        a = [p13[0] + 2 * nx, p13[1] + 2 * ny, 0.0]
        b = [p14[0] + 2 * nx, p14[1] + 2 * ny, 0.0]
        measured = d
    else:
        ux, uy, nx, ny = 1.0, 0.0, 0.0, 1.0
        y = max(p13[1], p14[1]) + 2
        a, b = [p13[0], y, 0.0], [p14[0], y, 0.0]
        measured = length
    arrow = lambda tip, s: [[tip[0], tip[1]], [tip[0] + s * 0.18 * ux + 0.03 * nx, tip[1] + s * 0.18 * uy + 0.03 * ny],
                            [tip[0] + s * 0.18 * ux - 0.03 * nx, tip[1] + s * 0.18 * uy - 0.03 * ny],
                            [tip[0] + s * 0.18 * ux - 0.03 * nx, tip[1] + s * 0.18 * uy - 0.03 * ny]]
    mid = [(a[0] + b[0]) / 2 + 0.09 * nx, (a[1] + b[1]) / 2 + 0.09 * ny]
    text = '%.4f' % measured
    picture = {'name': name, 'entities': [
        {'type': 'LINE', 'start': p13, 'end': [a[0] + 0.18 * nx, a[1] + 0.18 * ny, 0.0]},
        {'type': 'LINE', 'start': p14, 'end': [b[0] + 0.18 * nx, b[1] + 0.18 * ny, 0.0]},
        {'type': 'LINE', 'start': a, 'end': b},
        {'type': 'SOLID', 'corners': arrow(a, 1)},
        {'type': 'SOLID', 'corners': arrow(b, -1)},
        {'type': 'TEXT', 'text': text, 'insert': mid, 'height': 0.18,
         'rotation': math.atan2(uy, ux)}]}
    dim = {'type': 'DIMENSION', 'aligned': aligned, 'block': name, 'p10': b, 'p13': p13, 'p14': p14,
           'textpoint': mid + [0.0]}
    return dim, picture


def whole_file(out, twin, desc):
    import os
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'engine', 'dwg',
                                    'tests', 'data'))
    import make_dwg
    desc = dict(desc, version='AC1012')
    # "inserts": {"count": n, "blocks": k}: k blocks of one line and n
    # INSERTs of them in turn, for timing.
    grow = desc.get('inserts')
    if grow:
        k = max(1, grow.get('blocks', 1))
        desc['blocks'] = list(desc.get('blocks', [])) + [
            {'name': 'B%d' % i, 'entities': [{'type': 'LINE', 'start': [0, 0, 0], 'end': [1, i, 0]}]} for i in range(k)]
        desc['entities'] = list(desc.get('entities', [])) + [
            {'type': 'INSERT', 'block': 'B%d' % (i % k), 'insert': [i, i % 97, 0]} for i in range(grow.get('count', 0))]
    # "mix": {"arcs", "texts", "attribs", "polylines", "dimensions"}: that
    # many ARCs, TEXTs, INSERTs of a block with one ATTRIB each, 2D
    # POLYLINEs of four vertices and DIMENSIONs, each with its own block, on
    # the layers "generate" made, for timing.
    mix = desc.get('mix')
    if mix:
        k = max(1, desc.get('generate', {}).get('layers', 1))
        layer = lambda i: 'L%d' % (i % k) if 'generate' in desc else '0'
        desc['blocks'] = list(desc.get('blocks', [])) + [
            {'name': 'TAG', 'entities': [{'type': 'LINE', 'start': [0, 0, 0], 'end': [1, 1, 0]}]}]
        more = []
        for i in range(mix.get('arcs', 0)):
            more.append({'type': 'ARC', 'layer': layer(i), 'center': [i, 2 * i, 0], 'radius': 1 + i % 50,
                         'start_angle': 0.25, 'end_angle': 2.5})
        for i in range(mix.get('texts', 0)):
            more.append({'type': 'TEXT', 'layer': layer(i), 'text': 'T%d' % i, 'insert': [i, -i], 'height': 2.5})
        for i in range(mix.get('attribs', 0)):
            more.append({'type': 'INSERT', 'layer': layer(i), 'block': 'TAG', 'insert': [i, 3 * i, 0],
                         'attribs': [{'tag': 'NO', 'text': str(i)}]})
        for i in range(mix.get('polylines', 0)):
            more.append({'type': 'POLYLINE', 'layer': layer(i),
                         'vertices': [[i, 0], [i + 1, 0], [i + 1, 1], [i, 1]]})
        if mix.get('dimensions'):
            if not any(d['name'].upper() == 'STANDARD' for d in desc.get('dimstyles', [])):
                desc['dimstyles'] = list(desc.get('dimstyles', [])) + [{'name': 'STANDARD'}]
            taken = {b['name'] for b in desc['blocks']}
            n = 1
            for i in range(mix['dimensions']):
                while '*D%d' % n in taken:
                    n += 1
                taken.add('*D%d' % n)
                dim, picture = dimension(i, '*D%d' % n)
                dim['layer'] = layer(i)
                more.append(dim)
                desc['blocks'].append(picture)
        desc['entities'] = list(desc.get('entities', [])) + more
    previews = {int(k): v for k, v in desc.get('preview', {}).items()}
    rewritten = {int(k): v for k, v in desc.get('rewritten', {}).items()}
    xrefs = {b['name']: b['xref'] for b in desc.get('blocks', []) if 'xref' in b}

    class Writer13(make_dwg.Writer):
        def start_entity(self, otype, handle, e, mode):
            b, mark = make_dwg.Writer.start_entity(self, otype, handle, e, mode)
            if not e.get('_preview'):
                return b, mark
            # The same start with the preview's bit set, its size and bytes.
            b = make_dwg.Bits()
            b.BS(otype)
            b.H(0, handle)
            self.eed(b, e)
            b.B(1)
            b.RL(e['_preview'])
            b.raw(bytes(e['_preview']))
            mark = b.pos
            b.RL(0)
            b.bits(mode, 2)
            b.BS(0)
            b.B(e.get('ltype', 'BYLAYER') == 'BYLAYER')
            b.B(0)
            b.BS(e.get('color', 256))
            b.BD(1.0)
            b.BS(0)
            return b, mark

        def block_header(self, handle, name, block, endblk, first, last):
            self.block_handles = getattr(self, 'block_handles', {})
            self.block_handles[name] = handle
            path = xrefs.get(name)
            if path is None:
                return make_dwg.Writer.block_header(self, handle, name, block, endblk, first, last)
            # An external reference: its bit and its path.
            b, mark = self.record_head(make_dwg.T_BLOCK_HEADER, handle, name)
            b.B(0)
            b.BS(0)
            for bit in (0, 0, 0, 1, 0):
                b.B(bit)
            b.P3((0.0, 0.0, 0.0))
            b.T(self.text(path))
            self.record_tail(b, mark, 0x1)
            b.H(5, 0)
            b.H(3, block)
            b.H(4, first)
            b.H(4, last)
            b.H(3, endblk)
            self.object(handle, b)

        def entity(self, handle, e, mode, owner, prev, nxt):
            if curve_entity(self, handle, e, mode, owner, prev, nxt):
                return
            if e['type'] in ('OLE2FRAME', 'PROXY'):
                # An object of a class the classes section declares ("classes":
                # its number, given here as "number"): an OLE frame's data,
                # or a proxy of no data.
                b, mark = self.start_entity(e.get('number', 500), handle, e, mode)
                if e['type'] == 'OLE2FRAME':
                    b.bits(0, 73 * 8 + 5)
                    b.BS(e.get('version', 2))
                    data = bytes.fromhex(e.get('data', ''))
                    b.BL(len(data))
                    b.raw(data)
                self.entity_handles(b, mark, e, mode, owner, prev, nxt)
                self.object(handle, b)
                return
            if e['type'] in ('POLYLINE', 'VERTEX', 'SEQEND'):
                # A 2D polyline, its vertices and its SEQEND (these two
                # owned by the polyline: mode 0).
                kind = e['type']
                b, mark = self.start_entity({'POLYLINE': 15, 'VERTEX': 10, 'SEQEND': 6}[kind], handle, e, mode)
                if kind == 'POLYLINE':
                    b.BS(e.get('flags', 0))
                    b.BS(0)
                    for x in (0.0, 0.0, 0.0, float(e.get('elevation', 0.0))):
                        b.BD(x)
                    b.P3((0.0, 0.0, 1.0))
                elif kind == 'VERTEX':
                    # "location" [x, y, z], or the engine writer's "at"
                    # [x, y] or [x, y, width] (one width for both ends: a
                    # negative one is written once).
                    at = [float(x) for x in e.get('at', ())]
                    width = at[2] if len(at) > 2 else 0.0
                    b.RC(0)
                    b.P3([float(x) for x in e.get('location', at[:2] + [0.0] if at else (0, 0, 0))])
                    b.BD(width)
                    if width >= 0:
                        b.BD(width)
                    b.BD(0.0)
                    b.BD(0.0)
                self.entity_handles(b, mark, e, mode, owner, prev, nxt)
                if kind == 'POLYLINE':
                    for h in e.get('run', [0, 0, 0]):
                        b.H(4, h)
                self.object(handle, b)
                return
            if e['type'] not in ('INSERT', 'MINSERT'):
                return make_dwg.Writer.entity(self, handle, e, mode, owner, prev, nxt)
            # A block reference: point, scales, rotation in radians,
            # extrusion, no attributes; a MINSERT's grid; the block header.
            grid = e['type'] == 'MINSERT'
            b, mark = self.start_entity(8 if grid else 7, handle, e, mode)
            b.P3([float(x) for x in (list(e.get('insert', (0, 0, 0))) + [0.0])[:3]])
            for x in e.get('scale', (1.0, 1.0, 1.0)):
                b.BD(float(x))
            b.BD(float(e.get('rotation', 0.0)))
            b.P3((0.0, 0.0, 1.0))
            b.B(0)
            if grid:
                b.BS(e.get('columns', 1))
                b.BS(e.get('rows', 1))
                b.BD(float(e.get('column_spacing', 0.0)))
                b.BD(float(e.get('row_spacing', 0.0)))
            self.entity_handles(b, mark, e, mode, owner, prev, nxt)
            b.H(5, self.block_handles[e['block']])
            self.object(handle, b)

        def build(self):
            for i, n in previews.items():
                self.desc['entities'][i]['_preview'] = n
            dropped = make_dwg.Writer.build(self)
            # Model-space entities got handles in their order after the blocks'.
            model = sorted(h for h, _ in self.model_handles)
            for i, fields in rewritten.items():
                h, e = self.model_handles[i]
                old = self.objects[h]
                stale = 0x7000 + i
                self.objects[stale] = old
                dropped.add(stale)
                e.update(fields)
                at = model.index(h)
                prev = model[at - 1] if at else 0
                nxt = model[at + 1] if at + 1 < len(model) else 0
                self.entity(h, e, 2, self.model, prev, nxt)
            for e in self.desc.get('paper', []):
                h = self.new_handle()
                self.entity(h, e, 1, self.paper, 0, 0)
            # "beyond": model-space polylines (with vertices) past the end
            # of the space's chain, as a save leaves what it cut off.
            for p in self.desc.get('beyond', []):
                h = self.new_handle()
                run = [self.new_handle() for _ in p.get('vertices', [])]
                end = self.new_handle()
                self.entity(h, dict(type='POLYLINE', run=[run[0] if run else 0, run[-1] if run else 0, end]), 2,
                            self.model, 0, 0)
                for vh, loc in zip(run, p.get('vertices', [])):
                    self.entity(vh, dict(type='VERTEX', location=loc), 0, h, 0, 0)
                self.entity(end, dict(type='SEQEND'), 0, h, 0, 0)
            return dropped

        def chain(self, entities, mode, owner, mutate):
            first, last = make_dwg.Writer.chain(self, entities, mode, owner, mutate)
            if mode == 2:
                self.model_handles = list(zip(range(first, first + len(entities)), entities))
            return first, last

    w = Writer13(desc)
    curve_writer(w)
    data = w.write()
    if desc.get('picture'):
        # A picture block of that many bytes of one BMP picture at the end,
        # its offset at byte 13, the file header's CRC again.
        n = desc['picture']
        at = len(data)
        body = bytes([1]) + struct.pack('<BII', 2, at + 30, n) + bytes((i * 7) & 0xFF for i in range(n))
        block = bytes.fromhex('1F256D07D43628289D57CA3F9D44102B') + struct.pack('<I', len(body)) + body + \
            bytes.fromhex('E0DA92F82BC9D7D762A835C062BBEFD4')
        data = bytearray(data + block)
        struct.pack_into('<I', data, 0x0D, at)
        count = struct.unpack_from('<I', data, 21)[0]
        end = 25 + 9 * count
        struct.pack_into('<H', data, end, make_dwg.crc16(bytes(data[:end]), 0) ^ make_dwg.FILE_HEADER_MAGIC[count])
        data = bytes(data)
    with open(out, 'wb') as f:
        f.write(data)
    w.write_dxf(twin)
    curve_twin(twin, desc)
    inserts = [e for e in desc.get('entities', []) if e['type'] in ('INSERT', 'MINSERT')]
    if inserts:
        import math
        import ezdxf
        doc = ezdxf.readfile(twin)
        for e in inserts:
            attribs = {'layer': e.get('layer', '0'), 'rotation': math.degrees(e.get('rotation', 0.0))}
            sx, sy, sz = e.get('scale', (1.0, 1.0, 1.0))
            attribs.update(xscale=sx, yscale=sy, zscale=sz)
            if e['type'] == 'MINSERT':
                attribs.update(column_count=e.get('columns', 1), row_count=e.get('rows', 1),
                               column_spacing=e.get('column_spacing', 0.0), row_spacing=e.get('row_spacing', 0.0))
            ref = doc.modelspace().add_blockref(e['block'], e.get('insert', (0, 0, 0)), dxfattribs=attribs)
            for a in e.get('attribs', []):
                ref.add_attrib(a['tag'], a['text'], e.get('insert', (0, 0, 0)))
        doc.saveas(twin)


def main():
    if sys.argv[1] == 'dwg':
        whole_file(sys.argv[2], sys.argv[3], json.loads(sys.argv[4]))
        return
    kind, path, spec = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
    if kind == 'header':
        data = header(spec)
    elif kind == 'map':
        data = object_map(spec)
    elif kind == 'record':
        data = record(spec)
    elif kind == 'tables':
        data = b''.join(table_object(v) for v in spec)
    else:
        head = header(spec)
        omap = object_map(spec.get('map', []))
        start = 128
        data = bytearray(start)
        data[0:6] = spec.get('version', 'AC1012').encode()
        struct.pack_into('<II', data, 26, start, len(head))
        struct.pack_into('<II', data, 44, start + len(head), len(omap))
        data = bytes(data) + head + omap
    with open(path, 'wb') as f:
        f.write(data)


main()
