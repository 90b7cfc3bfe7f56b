"""Makes a drawing with every entity kind ezdxf can give for a release.

make_rich.py OUT VERSION BINARY
  VERSION R12 or R2000; BINARY 0 or 1. Entities carry extended data of two
  applications; texts are Shift-JIS (ANSI_932). The round-trip tests read
  it, write it and read it back field by field.
"""
import sys

import ezdxf

out, version, binary = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
r12 = version == "R12"
doc = ezdxf.new(version)
doc.header["$DWGCODEPAGE"] = "ANSI_932"
doc.encoding = "cp932"
doc.appids.new("TEKUMA")
doc.appids.new("OTHER")
doc.layers.add("WALLS", color=3, linetype="DASHED")
doc.layers.add("DOORS", color=5).off()
doc.styles.new("MINCHO", dxfattribs={"font": "msmincho.ttf", "width": 0.8, "oblique": 15.0})
msp = doc.modelspace()
# Table records carry extended data too; their tables come before the APPID
# table in the file, so the reader meets the applications before their records.
doc.layers.get("WALLS").set_xdata("TEKUMA", [(1000, "壁の画層"), (1070, 3), (1040, 0.25)])
doc.linetypes.get("Continuous").set_xdata("OTHER", [(1000, "dashes"), (1071, 99)])
doc.styles.get("MINCHO").set_xdata("TEKUMA", [(1000, "明朝"), (1010, (1.0, 2.0, 0.0))])
doc.styles.get("MINCHO").set_xdata("OTHER", [(1070, 1)])
doc.dimstyles.get("Standard").set_xdata("TEKUMA", [(1000, "寸法"), (1002, "{"), (1070, 5), (1002, "}")])

XDATA = [
    (1000, "文字の拡張データ"),
    (1002, "{"),
    (1070, -12),
    (1071, 123456),
    (1040, 2.5),
    (1041, 0.125),
    (1042, 3.0),
    (1010, (1.5, 2.5, 3.5)),
    (1011, (4.0, 5.0, 6.0)),
    (1002, "}"),
    (1003, "WALLS"),
    (1005, "1F"),
    (1004, b"\x01\x02\xfe\xff"),
]


def x(e, app="TEKUMA"):
    e.set_xdata(app, XDATA)
    e.set_xdata("OTHER", [(1000, "second"), (1070, 7)])
    return e


x(msp.add_line((0, 0, 0), (10.123456789, 5, 1), dxfattribs={"layer": "WALLS", "color": 2, "linetype": "DASHED",
                                                            "ltscale": 2.0, "thickness": 0.5}))
x(msp.add_circle((1, 2, 0), 3.25, dxfattribs={"layer": "DOORS", "extrusion": (0, 0, -1)}))
x(msp.add_arc((1, 2), 2.0, 90.0, 180.0, dxfattribs={"layer": "WALLS"}))
msp.add_point((3, 4, 5), dxfattribs={"angle": 30.0})
msp.add_text("日本語の文字", dxfattribs={"layer": "WALLS", "height": 2.5, "rotation": 45.0, "style": "MINCHO",
                                     "width": 0.9, "oblique": 10.0, "halign": 1, "valign": 2,
                                     "align_point": (5, 6)})
msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
msp.add_trace([(0, 0), (2, 0), (0, 2), (2, 2)])
msp.add_3dface([(0, 0, 0), (1, 0, 1), (1, 1, 2), (0, 1, 3)], dxfattribs={"invisible": 5})
x(msp.add_polyline2d([(0, 0, 0.1, 0.2, 0.5), (5, 0, 0, 0, -0.5), (5, 5)], format="xyseb",
                     dxfattribs={"layer": "WALLS", "closed": True}))
msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6)])
mesh = msp.add_polymesh((3, 2))
for m in range(3):
    for n in range(2):
        mesh.set_mesh_vertex((m, n), (m * 1.0, n * 2.0, m + n))
face = msp.add_polyface()
face.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
face.append_face([(0, 0, 1), (1, 0, 1), (1, 1, 1)])

blk = doc.blocks.new("DOOR", base_point=(1, 1, 0))
blk.add_line((0, 0), (1, 1))
blk.add_circle((0, 0), 0.5, dxfattribs={"color": 1})
blk.add_attdef("TAG1", (0, 0), dxfattribs={"prompt": "番号", "height": 0.25, "text": "D1"})
blk.add_attdef("TAG2", (0, 1), dxfattribs={"prompt": "Width", "height": 0.25, "text": "900", "flags": 1})
ref = msp.add_blockref("DOOR", (10, 10), dxfattribs={"xscale": 2.0, "yscale": 3.0, "rotation": 30.0,
                                                    "layer": "DOORS"})
ref.add_auto_attribs({"TAG1": "D7", "TAG2": "850"})
x(ref)
msp.add_blockref("DOOR", (20, 10), dxfattribs={"column_count": 3, "row_count": 2, "column_spacing": 2.5,
                                              "row_spacing": 4.0})

if not r12:
    x(msp.add_ellipse((1, 1), major_axis=(4, 1), ratio=0.5, start_param=0.25, end_param=2.5))
    msp.add_xline((0, 0, 0), (1, 1, 0))
    msp.add_ray((1, 1, 0), (0, 1, 0))
    msp.add_mtext("一行目\\P二行目", dxfattribs={"char_height": 1.5, "width": 20.0, "attachment_point": 5,
                                                  "rotation": 15.0, "style": "MINCHO"})
    x(msp.add_lwpolyline([(0, 0, 0.1, 0.2, 0.3), (5, 0, 0.2, 0.1, 0), (5, 5, 0, 0, -1), (0, 5, 0, 0, 0)],
                         format="xyseb", dxfattribs={"closed": True, "layer": "WALLS", "elevation": 1.5}))
    msp.add_lwpolyline([(0, 0), (1, 1), (2, 0)], dxfattribs={"const_width": 0.5})
    msp.add_spline([(0, 0, 0), (1, 2, 0), (3, 1, 0), (5, 4, 0)])
    msp.add_rational_spline([(0, 0, 0), (1, 2, 0), (3, 1, 0), (5, 4, 0)], [1.0, 2.0, 0.5, 1.0], degree=3)
    hatch = msp.add_hatch(color=3)
    hatch.set_pattern_fill("ANSI31", scale=2.0, angle=15.0)
    hatch.paths.add_polyline_path([(0, 0, 0), (10, 0, 0.5), (10, 10, 0), (0, 10, 0)], is_closed=True)
    edges = hatch.paths.add_edge_path()
    edges.add_line((2, 2), (4, 2))
    edges.add_arc((4, 3), 1.0, 270.0, 90.0)
    edges.add_ellipse((3, 4), major_axis=(1, 0), ratio=0.5, start_angle=0.0, end_angle=180.0)
    edges.add_spline(control_points=[(2, 4), (2, 3.5), (2, 3), (2, 2)], knot_values=[0, 0, 0, 0, 1, 1, 1, 1],
                     degree=3, weights=[1.0, 0.5, 2.0, 1.0])
    hatch.set_seed_points([(5, 5), (3, 3)])
    x(hatch)
    solid = msp.add_hatch(color=1)
    solid.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
    mline = msp.add_mline([(0, 0), (10, 0), (10, 10)])
    x(mline)
    leader = msp.add_leader([(0, 0), (5, 5), (10, 5)])
    x(leader)
    dim = msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0))
    dim.render()
    dim = msp.add_aligned_dim(p1=(0, 0), p2=(10, 10), distance=2)
    dim.render()
    dim = msp.add_radius_dim(center=(20, 20), radius=5, angle=45)
    dim.render()
    psp = doc.layout("Layout1")
    psp.add_viewport(center=(10, 10), size=(20, 15), view_center_point=(5, 5), view_height=30)
    psp.add_line((0, 0), (30, 20), dxfattribs={"color": 5})
else:
    msp.add_polyline2d([(0, 0), (1, 1), (2, 0)])
doc.saveas(out, fmt="bin" if binary else "asc")
