"""Makes the benchmark drawing: COUNT entities (lines, lightweight
polylines, arcs, circles and texts in turn) on 50 layers, R2000, written
once as ASCII and once as binary DXF.

make_big_dxf.py ASCII_OUT BINARY_OUT COUNT
"""
import sys

import ezdxf

ascii_out, binary_out, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
doc = ezdxf.new("R2000")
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
