"""Makes the benchmark drawing: COUNT entities (lines, polylines, arcs,
circles and texts in turn) on 50 layers, written once as ASCII and once as
binary DXF. R2000 (the default) has lightweight polylines of four points;
R12 has none, so its polylines are POLYLINE entities with eight VERTEX
entities each and a SEQEND, as R12 drawings carry them.

make_big_dxf.py ASCII_OUT BINARY_OUT COUNT [R2000|R12]
"""
import sys

import ezdxf

ascii_out, binary_out, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
version = sys.argv[4] if len(sys.argv) > 4 else "R2000"
doc = ezdxf.new(version)
layers = ["LAYER%02d" % i for i in range(50)]
for i, name in enumerate(layers):
    doc.layers.add(name, color=i % 255 + 1)
msp = doc.modelspace()
for i in range(count):
    x = (i % 1000) * 1.25 + (i % 97) * 0.0012345678
    y = (i // 1000) * 2.5 + (i % 89) * 0.0065432109
    a = {"layer": layers[i % 50]}
    k = i % 5
    if k == 0:
        msp.add_line((x, y), (x + 10.5, y + 3.25), dxfattribs=a)
    elif k == 1:
        if version == "R12":
            pts = [(x + 0.25 * j, y + (0.5 if j % 2 else 0.0)) for j in range(8)]
            msp.add_polyline2d(pts, dxfattribs=a)
        else:
            msp.add_lwpolyline([(x, y), (x + 1.5, y), (x + 1.5, y + 2.25), (x, y + 2.25)], dxfattribs=a)
    elif k == 2:
        msp.add_arc((x, y), 1.75, 15.0, 165.0, dxfattribs=a)
    elif k == 3:
        msp.add_circle((x, y), 0.875, dxfattribs=a)
    else:
        a["height"] = 0.35
        msp.add_text("TEXT %d" % i, dxfattribs=a).set_placement((x, y))
doc.saveas(ascii_out, fmt="asc")
doc.saveas(binary_out, fmt="bin")
