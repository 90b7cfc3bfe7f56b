"""Makes the DXF inputs of the DXF tests with ezdxf.

make_dxf.py OUT VERSION BINARY LINES LAYERS
  VERSION R12 or R2000; BINARY 0 or 1. The drawing holds LINES lines spread
  over LAYERS layers named L0, L1, ..., a circle, an arc, a polyline and a
  text in Shift-JIS (code page ANSI_932).
check_dxf.py is the reader of the engine's output.
"""
import sys

import ezdxf

out, version, binary, lines, layers = sys.argv[1], sys.argv[2], sys.argv[3] == "1", int(sys.argv[4]), int(sys.argv[5])
doc = ezdxf.new(version)
doc.header["$DWGCODEPAGE"] = "ANSI_932"
doc.encoding = "cp932"
for i in range(layers):
    doc.layers.add("L%d" % i, color=(i % 7) + 1)
msp = doc.modelspace()
for i in range(lines):
    msp.add_line((i * 0.5, 0.25 * (i % 100)), (i * 0.5 + 10.0, 3.0), dxfattribs={"layer": "L%d" % (i % layers)})
extra = 0
if "--extra" in sys.argv:
    msp.add_circle((1.0, 2.0), 3.5, dxfattribs={"layer": "L0"})
    msp.add_arc((1.0, 2.0), 2.0, 90.0, 180.0, dxfattribs={"layer": "L1"})
    msp.add_text("日本語の文字", dxfattribs={"layer": "L0", "height": 2.5})
    if version == "R12":
        msp.add_polyline2d([(0, 0), (5, 0), (5, 5)], dxfattribs={"layer": "L1"})
    else:
        msp.add_lwpolyline([(0, 0), (5, 0), (5, 5)], dxfattribs={"layer": "L1"})
doc.saveas(out, fmt="bin" if binary else "asc")
