#!/usr/bin/python3
"""What ezdxf finds in a DXF file the R13 writer saved, and in its source,
in lines the tests compare:

  check_write.py list FILE   "AUDIT n" (the audit's errors, each after it
                             as "ERR ..."), then the layer names, the block
                             names and, per layout, the count of each entity
                             kind the writer writes, sorted
  check_write.py xdata FILE TYPE APP
                             the extended data of APP on the first TYPE entity
                             of the model space, a "code value" line a group
"""
import sys

import ezdxf
from ezdxf import recover

TYPES = {'LINE', 'CIRCLE', 'ARC', 'ELLIPSE', 'TEXT', 'SHAPE', 'INSERT', 'ATTDEF', 'POLYLINE',
         'DIMENSION', 'LEADER'}
# Faces, solids, points, rays, multilines, multiline texts.
TYPES |= {'3DFACE', 'MTEXT', 'POINT', 'RAY', 'MLINE', '3DSOLID', 'BODY', 'REGION'}


def listing(path):
    try:
        doc = ezdxf.readfile(path)
    except ezdxf.DXFStructureError:
        doc, _ = recover.readfile(path)
    auditor = doc.audit()
    print('AUDIT %d' % len(auditor.errors))
    for e in auditor.errors:
        print('ERR %s' % (e.message,))
    out = []
    for layer in doc.layers:
        if '|' not in layer.dxf.name:
            out.append('L|' + layer.dxf.name.upper())
    for block in doc.blocks:
        if '|' in block.name:
            continue
        out.append('B|' + block.name.upper())
        counts = {}
        for e in block:
            if e.dxftype() in TYPES:
                counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
        for t, n in counts.items():
            out.append('E|%s|%s|%d' % (block.name.upper(), t, n))
    for line in sorted(out):
        print(line)


def xdata(path, dxftype, app):
    doc = ezdxf.readfile(path)
    for e in doc.modelspace():
        if e.dxftype() == dxftype:
            for code, value in e.get_xdata(app):
                print('%d %s' % (code, value))
            return


if __name__ == '__main__':
    if sys.argv[1] == 'list':
        listing(sys.argv[2])
    elif sys.argv[1] == 'xdata':
        xdata(sys.argv[2], sys.argv[3], sys.argv[4])
