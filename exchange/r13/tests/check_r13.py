#!/usr/bin/python3
"""What ezdxf reads of a DXF file, in the lines the R13 tests print of the
library's reading of it:

  check_r13.py read FILE     header values, block names and every LINE,
                             CIRCLE, ARC and ELLIPSE (ezdxf.recover when
                             readfile refuses the file)
  check_r13.py make TEXT BIN ezdxf R2000 drawings of both forms with the
                             version word set to "AC1012"
  check_r13.py faces TEXT BIN
                             the same holding a 3DFACE, POINT, RAY, MTEXT,
                             MLINE, 3DSOLID, BODY and REGION
  check_r13.py tables TEXT BIN
                             the same for a drawing of tables (a line type
                             with dashes, layers, one of them a reference's,
                             a style with a font path, an APPID, a dimension
                             style), then ezdxf's reading of its tables
  check_r13.py tableread FILE
                             ezdxf's reading of the file's tables
"""
import sys

import ezdxf
from ezdxf import recover

HEADER = ['$INSBASE', '$EXTMIN', '$EXTMAX', '$LIMMIN', '$LIMMAX', '$LTSCALE', '$TEXTSIZE', '$ANGBASE',
          '$ANGDIR', '$LUNITS', '$LUPREC', '$CECOLOR', '$PDMODE', '$PDSIZE', '$FILLETRAD', '$USERI1',
          '$USERR1', '$ORTHOMODE', '$TILEMODE']
TYPES = {'LINE', 'CIRCLE', 'ARC', 'ELLIPSE', 'INSERT', 'TEXT', 'POLYLINE', 'DIMENSION', 'LEADER'}
# Faces, solids, points, rays, multilines, multiline texts.
TYPES |= {'3DFACE', 'POINT', 'RAY', 'MTEXT', 'MLINE', '3DSOLID', 'BODY', 'REGION'}


def num(v):
    return '%.10g' % v


def values(e):
    t = e.dxftype()
    d = e.dxf
    if t == 'LINE':
        v = list(d.start) + list(d.end)
    elif t == 'CIRCLE':
        v = list(d.center) + [d.radius] + list(d.extrusion)
    elif t == 'ARC':
        v = list(d.center) + [d.radius, d.start_angle, d.end_angle]
    elif t == 'INSERT':
        v = list(d.insert) + [d.xscale, d.yscale, d.zscale, d.rotation, d.column_count, d.row_count,
                              d.column_spacing, d.row_spacing]
        return d.name.upper() + ' ' + ' '.join(num(x) for x in v)
    elif t == 'POLYLINE':
        # The flags, then each vertex's point.
        v = [d.flags] + [x for vertex in e.vertices for x in vertex.dxf.location]
    elif t == 'DIMENSION':
        # Without group 70 the type is 32; a style the file's table lacks is STANDARD.
        v = [d.get('dimtype', 32)] + list(d.defpoint) + list(d.text_midpoint)
        style = d.get('dimstyle', 'STANDARD')
        if e.doc is None or style not in e.doc.dimstyles:
            style = 'STANDARD'
        return ' '.join(num(x) for x in v) + ' ' + style.upper() + ' ' + d.get('text', '')
    elif t == 'LEADER':
        v = [len(e.vertices)] + [x for p in e.vertices for x in p]
    elif t == 'TEXT':
        v = list(d.insert)[:2] + [d.height, d.rotation, d.width]
        return ' '.join(num(x) for x in v) + ' ' + d.text
    elif t == '3DFACE':
        v = list(d.vtx0) + list(d.vtx1) + list(d.vtx2) + list(d.get('vtx3', (0, 0, 0))) + [d.get('invisible', 0)]
    elif t == 'POINT':
        v = list(d.location) + [d.get('angle', 0)]
    elif t == 'RAY':
        v = list(d.start) + list(d.unit_vector)
    elif t == 'MTEXT':
        v = list(d.insert) + [d.char_height, d.get('width', 0), d.get('attachment_point', 1)]
        # Characters beyond ASCII as '?': the library keeps the file's bytes.
        return ' '.join(num(x) for x in v) + ' ' + ''.join(c if ord(c) < 128 else '?' for c in e.text)
    elif t == 'MLINE':
        v = [d.get('scale_factor', 1), d.get('justification', 0), len(e.vertices)]
        v += [x for p in e.vertices for x in p.location]
    elif t in ('3DSOLID', 'BODY', 'REGION'):
        lines = list(e.acis_data)
        return '%d %s' % (len(lines), lines[0] if lines else '')
    else:
        v = list(d.center) + list(d.major_axis) + [d.ratio, d.start_param, d.end_param]
    return ' '.join(num(x) for x in v)


def line(where, e, paper):
    ps = 1 if paper else 0
    return '%s|%s|%s|%d|%d|%s' % (where, e.dxftype(), e.dxf.layer.upper(), e.dxf.get('color', 256), ps, values(e))


def load(path):
    try:
        return ezdxf.readfile(path)
    except Exception:
        return recover.readfile(path)[0]


def read(path):
    raw = open(path, 'rb').read()
    doc = load(path)
    out = []
    for name in HEADER:
        if name.encode() + b'\n' not in raw and name.encode() + b'\r\n' not in raw and name.encode() + b'\0' not in raw:
            continue
        if name not in doc.header:
            continue
        v = doc.header[name]
        if isinstance(v, (tuple, list)) or hasattr(v, 'x'):
            v = ' '.join(num(x) for x in v)
        elif isinstance(v, float):
            v = num(v)
        out.append('H|%s|%s' % (name, v))
    lines = []
    for b in doc.blocks:
        n = b.name.upper()
        space = n in ('*MODEL_SPACE', '*PAPER_SPACE')
        # Only the file's blocks: ezdxf adds arrow blocks of its own.
        if not space and b'\n' + b.name.encode() not in raw and b'\0' + b.name.encode() + b'\0' not in raw:
            continue
        if not space:
            out.append('B|' + b.name)
        for e in b:
            if e.dxftype() in TYPES:
                lines.append(line('-' if space else b.name, e, n == '*PAPER_SPACE'))
    out.sort()
    print('\n'.join(out + sorted(lines)))


def make(text, binary):
    doc = ezdxf.new('R2000')
    msp = doc.modelspace()
    for i in range(3):
        doc.layers.add('L%d' % i, color=i + 1)
    msp.add_line((0.1, 0.2, 0.3), (1 / 3, 2.5, 0), dxfattribs={'layer': 'L1', 'color': 5})
    msp.add_circle((1, 1, 2), 2.25, dxfattribs={'layer': 'L2', 'extrusion': (0, 0, -1)})
    msp.add_arc((0, 0), 1.5, 30, 120.125)
    msp.add_ellipse((0, 0, 1), (2, 0, 0), 0.5, 0.25, 6.0)
    b = doc.blocks.new('DOOR', base_point=(1, 2, 3))
    b.add_line((0, 0), (1, 0), dxfattribs={'layer': 'L0'})
    b.add_circle((0, 0), 7)
    doc.blocks.new('EMPTY')
    doc.header['$ANGBASE'] = 12.5
    doc.header['$LTSCALE'] = 2.0
    doc.header['$INSBASE'] = (1, 2, 3)
    doc.saveas(text)
    doc.saveas(binary, fmt='bin')
    for path in (text, binary):
        data = open(path, 'rb').read().replace(b'AC1015', b'AC1012', 1)
        open(path, 'wb').write(data)


def faces(text, binary):
    doc = ezdxf.new('R2000')
    msp = doc.modelspace()
    doc.layers.add('L1', color=3)
    msp.add_3dface([(0, 0, 1), (1, 0, 1), (1, 1, 2)], dxfattribs={'layer': 'L1', 'color': 4})
    msp.add_3dface([(0, 0, 0), (2, 0, 0), (2, 2, 0), (0, 2.5, 0)], dxfattribs={'invisible': 5})
    msp.add_point((1, 2, 3), dxfattribs={'angle': 90})
    msp.add_ray((1, 2, 0), (0.6, 0.8, 0))
    msp.add_mtext('A' * 300 + 'B' * 10, dxfattribs={'insert': (1, 2, 0), 'char_height': 2.5, 'width': 40,
                                                   'attachment_point': 5})
    msp.add_mtext('short', dxfattribs={'insert': (3, 4, 0), 'char_height': 1.5})
    msp.add_mline([(0, 0), (10, 0), (10, 5)], dxfattribs={'scale_factor': 2})
    for kind, lines in (('3DSOLID', ['400 0 1 0', 'body $-1 -1 $-1 $1 $-1 $2 #']), ('BODY', ['one line']),
                        ('REGION', ['r1', 'r2', 'r3'])):
        e = {'3DSOLID': msp.add_3dsolid, 'BODY': msp.add_body, 'REGION': msp.add_region}[kind]()
        e.sat = lines
    doc.saveas(text)
    doc.saveas(binary, fmt='bin')
    for path in (text, binary):
        data = open(path, 'rb').read().replace(b'AC1015', b'AC1012', 1)
        open(path, 'wb').write(data)


def tableread(path):
    raw = open(path, 'rb').read()
    doc = load(path)

    def in_file(e, code=5):
        # Only the file's records: ezdxf adds defaults of its own.
        h = e.dxf.handle.encode()
        c = str(code).encode()
        return any(p in raw for p in (b'\n' + c + b'\n' + h + b'\n', b'\n' + c + b'\r\n' + h + b'\r\n',
                                      b' ' + c + b'\n' + h + b'\n', b' ' + c + b'\r\n' + h + b'\r\n',
                                      code.to_bytes(2, 'little') + h + b'\0'))

    def tag(kind, name):
        # A reference's symbol ("|" after the first character) is marked.
        return ('X' if '|' in name[1:] else '') + kind + '|' + name.upper()

    out = []
    for lt in doc.linetypes:
        if in_file(lt):
            tags = lt.pattern_tags.tags if lt.pattern_tags else []
            out.append('%s|%s' % (tag('T', lt.dxf.name), ' '.join(num(t.value) for t in tags if t.code == 49)))
    for la in doc.layers:
        if in_file(la):
            out.append('%s|%d|%s' % (tag('L', la.dxf.name), la.dxf.color, la.dxf.linetype.upper()))
    def values(e, keys):
        # A value the file does not give reads as 0, as the tables keep it.
        return ' '.join(num(e.dxf.get(k) or 0) for k in keys)

    for st in doc.styles:
        if in_file(st):
            out.append('%s|%s|%s' % (tag('S', st.dxf.name), st.dxf.get('font', ''), values(st, ('height', 'width'))))
    for a in doc.appids:
        if in_file(a):
            out.append(tag('A', a.dxf.name))
    for d in doc.dimstyles:
        if in_file(d, 105):
            out.append('%s|%s' % (tag('D', d.dxf.name), values(d, ('dimscale', 'dimasz', 'dimtxt', 'dimclrd', 'dimtad'))))
    for v in doc.viewports:
        if in_file(v):
            out.append(tag('V', v.dxf.name))
    print('\n'.join(sorted(out)))


def tables(text, binary):
    doc = ezdxf.new('R2000')
    doc.linetypes.add('DASHED', pattern=[0.75, 0.5, -0.25], description='Dashed __ __')
    doc.layers.add('WALLS', color=3, linetype='DASHED')
    # ezdxf refuses "|" in names: the reference's layer is renamed in the bytes.
    doc.layers.add('XREF1_WALL', color=4)
    doc.styles.add('ROM', font='C:\\FONTS\\romans')
    doc.appids.add('TEKUMA')
    doc.dimstyles.new('ARCH', dxfattribs={'dimscale': 4, 'dimasz': 0.18, 'dimtxt': 0.25, 'dimclrd': 5, 'dimtad': 1})
    doc.saveas(text)
    doc.saveas(binary, fmt='bin')
    for path in (text, binary):
        data = open(path, 'rb').read().replace(b'AC1015', b'AC1012', 1).replace(b'XREF1_WALL', b'XREF1|WALL')
        open(path, 'wb').write(data)
    tableread(text)


if sys.argv[1] == 'read':
    read(sys.argv[2])
elif sys.argv[1] == 'tables':
    tables(sys.argv[2], sys.argv[3])
elif sys.argv[1] == 'tableread':
    tableread(sys.argv[2])
elif sys.argv[1] == 'faces':
    faces(sys.argv[2], sys.argv[3])
else:
    make(sys.argv[2], sys.argv[3])
