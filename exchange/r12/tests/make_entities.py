#!/usr/bin/python3
"""Makes an R12 DXF drawing of every R12 entity type with ezdxf, ASCII or
binary, and prints ezdxf's reading of its ENTITIES section and its blocks,
one line per entity in file order, in the form the library's test prints.

usage: make_entities.py OUT.dxf ascii|bin [LINES [plain]]
       make_entities.py --read FILE.dxf   (a file another program wrote: its
       layers on one line "LAYERS a|b|...", then the same reading; ezdxf's
       recover for the damaged ones; "REFUSED reason" when ezdxf refuses it,
       "FAILED reason" when ezdxf fails in its own code)
       make_entities.py --summary FILE.dxf   (the same file in brief: "L name"
       per layer, "E type layer" per entity of the section, "B name" per block
       but the layout blocks, followed by its entities; a name outside ASCII
       prints as "~")

plain: only what the DWG fixture writer carries (LINEs, blocks, INSERTs with
ATTRIB/SEQEND, POLYLINE/VERTEX/SEQEND, TEXT, CIRCLE, ARC).
"""
import sys

import ezdxf


def build_plain(path, form, lines):
    doc = ezdxf.new("R12")
    doc.layers.add("WALL", color=3)
    msp = doc.modelspace()
    door = doc.blocks.new("DOOR", base_point=(1, 2))
    door.add_line((0, 0), (0, 2), dxfattribs={"layer": "WALL", "color": 0})
    door.add_arc((0, 0), 2, 0, 90)
    door.add_attdef("TAG1", (0.5, 0.5), dxfattribs={"prompt": "Number?", "height": 0.25, "text": "D1"})
    for i in range(lines):
        msp.add_line((i, 0, 0.5), (i, 10, 1.5), dxfattribs={"layer": "WALL"})
    msp.add_circle((1, 2, 3), 4.5)
    msp.add_text("Hello", dxfattribs={"height": 0.5, "rotation": 15.0, "insert": (1, 2, 3), "halign": 2,
                                      "align_point": (4, 5, 3)})
    for k in range(3):
        ref = msp.add_blockref("DOOR", (10 * k, 20), dxfattribs={"xscale": 2.0, "rotation": 45.0})
        ref.add_attrib("TAG1", "D%d" % k, (10.5, 20.5), dxfattribs={"height": 0.3})
    msp.add_polyline2d([(0, 0, 0.1, 0.2, 0.5), (1, 0, 0, 0, 0), (1, 1)], format="xyseb",
                       dxfattribs={"closed": True})
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3)])
    doc.saveas(path, fmt="bin" if form == "bin" else "asc")


def build(path, form, lines):
    doc = ezdxf.new("R12")
    doc.layers.add("WALL", color=3)
    doc.layers.add("DOOR", color=5)
    doc.linetypes.add("DASHED2", [0.75, 0.5, -0.25], description="Dashed __ __")
    doc.styles.new("NOTE", dxfattribs={"font": "romans.shx", "height": 2.5})
    doc.appids.new("TEKUMA")
    msp = doc.modelspace()

    door = doc.blocks.new("DOOR", base_point=(1, 2))
    door.add_line((0, 0), (0, 2), dxfattribs={"layer": "DOOR", "color": 0, "linetype": "BYBLOCK"})
    door.add_arc((0, 0), 2, 0, 90)
    door.add_attdef("TAG1", (0.5, 0.5), dxfattribs={"prompt": "Number?", "height": 0.25, "text": "D1"})
    doc.blocks.new("A_VERY_LONG_BLOCK_NAME_OF_MORE_THAN_THIRTY_SIX_CHARS").add_point((3, 4, 5))

    for i in range(lines):
        msp.add_line((i, 0, 0.5), (i, 10, 1.5), dxfattribs={"layer": "WALL"})
    line = msp.add_line((0, 0), (1, 1), dxfattribs={"color": 256, "linetype": "DASHED2", "thickness": 2.0})
    line.set_xdata("TEKUMA", [(1000, "abc"), (1070, 5), (1040, 2.5), (1010, (1.0, 2.0, 3.0)), (1071, 70000),
                              (1002, "{"), (1003, "WALL"), (1002, "}"), (1005, "12A"), (1004, b"\x01\x02\xff")])
    msp.add_point((1, 2, 3), dxfattribs={"angle": 30.0})
    msp.add_circle((1, 2, 3), 4.5, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_arc((1, 2, 3), 2.0, 10.0, 200.0)
    msp.add_trace([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs={"elevation": 2.0})
    msp.add_solid([(0, 0, 4), (2, 0, 4), (0, 2, 4)])
    msp.add_3dface([(0, 0, 0), (1, 0, 1), (1, 1, 2), (0, 1, 3)], dxfattribs={"invisible": 5})
    msp.add_text("Hello", dxfattribs={"height": 0.5, "style": "NOTE", "rotation": 15.0, "width": 0.8,
                                      "oblique": 10.0, "insert": (1, 2, 3), "halign": 2, "valign": 1,
                                      "align_point": (4, 5, 3)})
    msp.add_text("", dxfattribs={"insert": (0, 0)})
    msp.add_text("日本語の文字", dxfattribs={"insert": (3, 3), "layer": "DOOR"})
    msp.add_shape("NOSUCH", (1, 1), 2.0)
    ref = msp.add_blockref("DOOR", (10, 20), dxfattribs={"xscale": 2.0, "yscale": 3.0, "rotation": 45.0})
    ref.add_attrib("TAG1", "D7", (10.5, 20.5), dxfattribs={"height": 0.3, "halign": 1})
    ref.add_attrib("TAG2", "X", (11, 21))
    msp.add_blockref("A_VERY_LONG_BLOCK_NAME_OF_MORE_THAN_THIRTY_SIX_CHARS", (0, 0),
                     dxfattribs={"column_count": 2, "row_count": 3, "column_spacing": 1.5, "row_spacing": 2.5})
    msp.add_blockref("MISSING", (1, 1))
    msp.add_polyline2d([(0, 0, 0.1, 0.2, 0.5), (1, 0, 0, 0, 0), (1, 1)], format="xyseb",
                       dxfattribs={"closed": True})
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3)])
    mesh = msp.add_polymesh(size=(2, 2))
    for m in range(2):
        for n in range(2):
            mesh.set_mesh_vertex((m, n), (m, n, m + n))
    face = msp.add_polyface()
    face.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    dim = msp.add_linear_dim(base=(0, 3), p1=(0, 0), p2=(5, 0))
    dim.render()
    psp = doc.layout()
    psp.add_viewport(center=(5, 5), size=(8, 6), view_center_point=(1, 2), view_height=7)
    psp.add_line((0, 0), (2, 2))
    doc.saveas(path, fmt="bin" if form == "bin" else "asc")


def f(v):
    return "%.17g" % float(v)


def a(v):
    return "%.12g" % float(v)


def p2(v):
    return f(v[0]) + "," + f(v[1])


def p3(v):
    return f(v[0]) + "," + f(v[1]) + "," + f(v[2])


def opt(e, name, absent):
    return e.dxf.get(name) if e.dxf.hasattr(name) else absent


def common(e):
    # A layer without its record is one all the same: the reader adds it.
    layer = e.dxf.layer
    out = [e.dxftype(), "layer=" + layer, "color=%d" % opt(e, "color", -1)]
    lt = opt(e, "linetype", None)
    out.append("ltype=" + ("-" if lt is None else lt.upper() if lt.upper() == "BYBLOCK" else lt))
    out.append("thick=" + f(opt(e, "thickness", 0.0)))
    out.append("ps=%d" % opt(e, "paperspace", 0))
    return out


def xdata(e):
    items = []
    if not e.xdata:
        return items
    for app in e.xdata.data:
        for tag in e.xdata.get(app):
            code, v = tag.code, tag.value
            if code in (1010, 1011, 1012, 1013):
                items.append("%d:%s" % (code - 1000, p3(v)))
            elif code in (1040, 1041, 1042):
                items.append("%d:%s" % (code - 1000, f(v)))
            elif code == 1001:
                items.append("1:" + v)
            elif code == 1003:
                items.append("3:" + v)
            elif code == 1002:
                items.append("2:%d" % (0 if v == "{" else 1))
            elif code == 1004:
                b = v if isinstance(v, (bytes, bytearray)) else bytes.fromhex(v)
                items.append("4:" + b.hex().upper())
            elif code == 1005:
                items.append("5:" + (v.lstrip("0") or "0").upper())
            else:
                items.append("%d:%s" % (code - 1000, v))
    return items


def describe(e, blocknames):
    t = e.dxftype()
    out = common(e)
    d = e.dxf
    if t == "LINE":
        out += ["start=" + p3(d.start), "end=" + p3(d.end)]
    elif t == "POINT":
        out += ["at=" + p3(d.location), "angle=" + a(opt(e, "angle", 0))]
    elif t == "CIRCLE":
        out += ["center=" + p3(d.center), "r=" + f(d.radius), "ext=" + p3(opt(e, "extrusion", (0, 0, 1)))]
    elif t == "ARC":
        out += ["center=" + p3(d.center), "r=" + f(d.radius), "a=" + a(d.start_angle) + "," + a(d.end_angle)]
    elif t in ("TRACE", "SOLID"):
        vs = [d.get("vtx%d" % i) for i in range(4)]
        out += ["c=" + ";".join(p2(v) for v in vs), "z=" + f(vs[3][2])]
    elif t == "3DFACE":
        out += ["c=" + ";".join(p3(d.get("vtx%d" % i)) for i in range(4)), "inv=%d" % opt(e, "invisible", 0)]
    elif t in ("TEXT", "ATTRIB", "ATTDEF"):
        out += ["text=" + (d.text or "-"), "at=" + p3(d.insert), "h=" + f(opt(e, "height", 0)),
                "rot=" + a(opt(e, "rotation", 0)), "w=" + f(opt(e, "width", 1)), "obl=" + a(opt(e, "oblique", 0)),
                "style=" + opt(e, "style", FIRST_STYLE[0]), "ha=%d" % opt(e, "halign", 0), "va=%d" % opt(e, "valign", 0)]
        if t != "TEXT":
            out += ["tag=" + d.tag, "flags=%d" % opt(e, "flags", 0)]
        if t == "ATTDEF":
            out += ["prompt=" + (opt(e, "prompt", "") or "-")]
    elif t == "SHAPE":
        out += ["at=" + p2(d.insert), "size=" + f(d.size), "style=-1,-1"]
    elif t == "INSERT":
        out += ["block=%d" % blocknames.get(d.name, -1), "at=" + p3(d.insert),
                "scale=" + f(opt(e, "xscale", 1)) + "," + f(opt(e, "yscale", 1)) + "," + f(opt(e, "zscale", 1)),
                "rot=" + a(opt(e, "rotation", 0)),
                "grid=%d,%d" % (opt(e, "column_count", 1), opt(e, "row_count", 1)),
                "space=" + f(opt(e, "column_spacing", 0)) + "," + f(opt(e, "row_spacing", 0)),
                "attribs=%d" % opt(e, "attribs_follow", 0)]
    elif t == "POLYLINE":
        out += ["flags=%d" % opt(e, "flags", 0), "mn=%d,%d" % (opt(e, "m_count", 0), opt(e, "n_count", 0)),
                "z=" + f(d.elevation[2] if e.dxf.hasattr("elevation") else 0)]
    elif t == "VERTEX":
        out += ["at=" + p3(d.location), "w=" + f(opt(e, "start_width", -1)) + "," + f(opt(e, "end_width", -1)),
                "bulge=" + f(opt(e, "bulge", 0)), "flags=%d" % opt(e, "flags", 0),
                "faces=%d,%d,%d,%d" % tuple(opt(e, n, 0) for n in ("vtx0", "vtx1", "vtx2", "vtx3"))]
    elif t == "DIMENSION":
        out += ["block=%d" % blocknames.get(d.geometry, -1), "def=" + p3(d.defpoint),
                "mid=" + p3(opt(e, "text_midpoint", (0, 0, 0))), "type=%d" % opt(e, "dimtype", 0),
                "text=" + (opt(e, "text", "") or "-")]
    elif t == "VIEWPORT":
        out += ["center=" + p3(d.center), "size=" + f(d.width) + "," + f(d.height),
                "status=%d" % opt(e, "status", 0), "id=%d" % opt(e, "id", 0)]
    x = xdata(e)
    if x:
        out.append("eed=" + "|".join(x))
    return " ".join(out)


def flatten(entities):
    for e in entities:
        yield e
        if e.dxftype() == "POLYLINE":
            yield from e.vertices
            yield e.seqend
        elif e.dxftype() == "INSERT" and e.attribs:
            yield from e.attribs
            yield e.seqend


FIRST_STYLE = [""]
LAYERS = None


def dump(path, doc=None):
    if doc is None:
        doc = ezdxf.readfile(path)
    FIRST_STYLE[0] = list(doc.styles)[0].dxf.name
    global LAYERS
    LAYERS = doc.layers
    blocks = list(doc.blocks)
    blocknames = {b.name: i for i, b in enumerate(blocks)}
    for e in flatten(list(doc.modelspace()) + list(doc.layout())):
        print(describe(e, blocknames))
    print("ENDBLK")
    for b in blocks:
        blk = b.block
        # R12 files name the layout blocks with "$"; their entities are the section's.
        layout = b.name.lower() in ("*model_space", "*paper_space")
        name = "$" + b.name[1:] if layout else blk.dxf.name
        print("BLOCK name=%s flags=%d base=%s" % (name, blk.dxf.get("flags", 0), p3(blk.dxf.base_point)))
        if not layout:
            for e in flatten(b):
                print(describe(e, blocknames))
        print("ENDBLK")


def brief(name):
    return name if all(ord(c) < 128 for c in name) else "~"


def read_other(path, summary=False):
    try:
        doc = ezdxf.readfile(path)
    except Exception:
        try:
            from ezdxf import recover
            doc, _ = recover.readfile(path)
        except ezdxf.DXFError as e:
            print("REFUSED", type(e).__name__)
            return
        except Exception as e:  # ezdxf failed in its own code, not on the file
            print("FAILED", type(e).__name__)
            return
    if not summary:
        print("LAYERS " + "|".join(layer.dxf.name for layer in doc.layers))
        dump(path, doc)
        return
    for layer in doc.layers:
        print("L " + brief(layer.dxf.name))
    for e in flatten(list(doc.modelspace()) + list(doc.layout())):
        print("E %s %s" % (e.dxftype(), brief(e.dxf.layer)))
    for b in doc.blocks:
        if b.name.lower() in ("*model_space", "*paper_space", "$model_space", "$paper_space"):
            continue
        print("B " + brief(b.name))
        for e in flatten(b):
            print("E %s %s" % (e.dxftype(), brief(e.dxf.layer)))


if __name__ == "__main__":
    if sys.argv[1] in ("--read", "--summary"):
        read_other(sys.argv[2], sys.argv[1] == "--summary")
        sys.exit(0)
    n = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    if len(sys.argv) > 4 and sys.argv[4] == "plain":
        build_plain(sys.argv[1], sys.argv[2], n)
    else:
        build(sys.argv[1], sys.argv[2], n)
    dump(sys.argv[1])
