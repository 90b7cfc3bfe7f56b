#!/usr/bin/python3
"""What ezdxf reads of a DXF file, in the lines the R13 tests print of the
library's reading of it:

  check_r13.py read FILE     header values, block names and every LINE,
                             CIRCLE, ARC and ELLIPSE (ezdxf.recover when
                             readfile refuses the file)
  check_r13.py make TEXT BIN ezdxf R2000 drawings of both forms with the
                             version word set to "AC1012"
"""
import sys

import ezdxf
from ezdxf import recover

HEADER = ['$INSBASE', '$EXTMIN', '$EXTMAX', '$LIMMIN', '$LIMMAX', '$LTSCALE', '$TEXTSIZE', '$ANGBASE',
          '$ANGDIR', '$LUNITS', '$LUPREC', '$CECOLOR', '$PDMODE', '$PDSIZE', '$FILLETRAD', '$USERI1',
          '$USERR1', '$ORTHOMODE', '$TILEMODE']
TYPES = {'LINE', 'CIRCLE', 'ARC', 'ELLIPSE'}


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
    else:
        v = list(d.center) + list(d.major_axis) + [d.ratio, d.start_param, d.end_param]
    return ' '.join(num(x) for x in v)


def line(where, e, paper):
    ps = 1 if paper else 0
    return '%s|%s|%s|%d|%d|%s' % (where, e.dxftype(), e.dxf.layer.upper(), e.dxf.get('color', 256), ps, values(e))


def read(path):
    raw = open(path, 'rb').read()
    try:
        doc = ezdxf.readfile(path)
    except Exception:
        doc, _ = recover.readfile(path)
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


if sys.argv[1] == 'read':
    read(sys.argv[2])
else:
    make(sys.argv[2], sys.argv[3])
