"""Makes and reads DXF files with ezdxf for the converter's tests.

make OUTDIR: writes plan_r12.dxf and plan_r2000.dxf (layers 壁 and 建具,
lines, points, a block inserted alone and as an array) and prints, for
each, the coordinates ezdxf reads back (the import keeps them).

kinds OUTDIR: writes kinds_r12.dxf and kinds_r2000.dxf (one entity of each
kind the version has, Japanese texts in cp932) and prints, for each, what
ezdxf reads back of them, in file order.

leaders OUTDIR SAMPLE...: writes multileader.dxf and prints the legs, arrow
tips and texts of its MULTILEADER and of the samples' proxy graphics.

count FILE: prints what the converter's reader should make of a file:
whether ezdxf reads it, the file's layer names, the top-level lines and
points, the dimensions and an upper bound of the prims of inserted blocks.
"""
import re
import sys

import ezdxf
from ezdxf import recover


def make(outdir):
    for version, name in (("R12", "plan_r12.dxf"), ("R2000", "plan_r2000.dxf")):
        doc = ezdxf.new(version)
        doc.header["$DWGCODEPAGE"] = "ANSI_932"
        doc.header["$LIMMIN"] = (0, 0)
        doc.header["$LIMMAX"] = (4200, 2970)
        doc.layers.new("壁", dxfattribs={"color": 1})
        doc.layers.new("建具", dxfattribs={"color": 5})
        door = doc.blocks.new("DOOR")
        door.add_line((0, 0), (90, 0), dxfattribs={"layer": "0"})
        door.add_line((0, 0), (0, 90), dxfattribs={"layer": "0"})
        msp = doc.modelspace()
        for i in range(5):
            msp.add_line((1000 + 200 * i, 1000), (1000 + 200 * i, 2000), dxfattribs={"layer": "壁"})
        msp.add_point((1500, 1500), dxfattribs={"layer": "建具"})
        msp.add_point((1700, 1600), dxfattribs={"layer": "建具"})
        msp.add_blockref("DOOR", (2500, 1200), dxfattribs={"layer": "建具"})
        arr = msp.add_blockref("DOOR", (3000, 500), dxfattribs={"layer": "建具"})
        arr.dxf.column_count = 3
        arr.dxf.row_count = 2
        arr.dxf.column_spacing = 150
        arr.dxf.row_spacing = 120
        path = outdir + "/" + name
        doc.encoding = "cp932"  # saveas(encoding=) alone leaves the header naming ANSI_1252
        doc.saveas(path)
        back = ezdxf.readfile(path)
        print("file", name)
        for e in back.modelspace():
            if e.dxftype() == "LINE":
                print("line", e.dxf.start[0], e.dxf.start[1], e.dxf.end[0], e.dxf.end[1])
            elif e.dxftype() == "POINT":
                print("point", e.dxf.location[0], e.dxf.location[1])
        print("parts", 2 + 2 * 6)


def drawn_line(e):
    s, t = e.dxf.start, e.dxf.end
    if any(abs(v) > 1e13 for v in (s[0], s[1], t[0], t[1])):
        return False
    return not (abs(s[0] - t[0]) < 0.0001 and abs(s[1] - t[1]) < 0.0001)


def kinds(outdir):
    for version, name in (("R12", "kinds_r12.dxf"), ("R2000", "kinds_r2000.dxf")):
        doc = ezdxf.new(version)
        doc.header["$DWGCODEPAGE"] = "ANSI_932"
        doc.header["$LIMMIN"] = (0, 0)
        doc.header["$LIMMAX"] = (4200, 2970)
        doc.layers.new("壁", dxfattribs={"color": 1})
        m = doc.modelspace()
        a = {"layer": "壁"}
        m.add_circle((1000, 1000), 150, dxfattribs=a)
        m.add_arc((1500, 1000), 100, 350, 10, dxfattribs=a)
        m.add_solid([(2000, 1000), (2100, 1000), (2000, 1100), (2100, 1100)], dxfattribs=a)
        m.add_trace([(1000, 1500), (1000, 1520), (1500, 1500), (1500, 1520)], dxfattribs=a)
        if version == "R12":
            m.add_polyline2d([(1000, 2000, 0, 0, 1), (1200, 2000, 0, 0, 1)], format="xyseb",
                             dxfattribs=dict(a, flags=1, default_start_width=5, default_end_width=5))
        else:
            m.add_lwpolyline([(1000, 2000, 5, 5, 1), (1200, 2000, 5, 5, 1)], format="xyseb",
                             dxfattribs=a).closed = True
            m.add_ellipse((2500, 1000), (200, 100), 0.5, dxfattribs=a)
            m.add_open_spline([(2500, 2000), (2600, 2100), (2700, 2000), (2800, 2100)], dxfattribs=a)
            m.add_mline([(3000, 1000), (3500, 1000), (3500, 1500)], dxfattribs=a)
            m.add_mtext("建具\\P扉", dxfattribs=dict(a, char_height=50, insert=(3000, 2000)))
        m.add_text("壁の高さ", dxfattribs=dict(a, height=50, insert=(1000, 2500)))
        path = outdir + "/" + name
        doc.encoding = "cp932"  # saveas(encoding=) alone leaves the header naming ANSI_1252
        doc.saveas(path)
        back = ezdxf.readfile(path, encoding="cp932")
        print("file", name)
        for e in back.modelspace():
            t = e.dxftype()
            if t == "CIRCLE":
                print("circle", e.dxf.center[0], e.dxf.center[1], e.dxf.radius)
            elif t == "ARC":
                s, f = e.start_point, e.end_point
                print("arc", s[0], s[1], f[0], f[1])
            elif t == "ELLIPSE":
                c, v = e.dxf.center, e.dxf.major_axis
                print("ellipse", c[0], c[1], v[0], v[1])
            elif t == "SPLINE":
                p = e.control_points
                print("spline", len(p), p[0][0], p[0][1], p[-1][0], p[-1][1])
            elif t == "TEXT":
                print("text", e.dxf.text.encode("cp932").hex(), e.dxf.insert[0], e.dxf.insert[1])
            elif t == "MTEXT":
                print("text", e.plain_text().replace("\n", "\r\n").encode("cp932").hex(),
                      e.dxf.insert[0], e.dxf.insert[1])
            else:
                print(t.lower())


def count(path):
    try:
        doc = ezdxf.readfile(path)
    except Exception as err:  # the reader refuses it
        print("readable 0", type(err).__name__)
        return
    print("readable 1")
    raw = open(path, "rb").read()
    table = re.search(rb"TABLE\r?\n *2\r?\nLAYER\r?\n(.*?)ENDTAB", raw, re.S)
    raw = table.group(1) if table else b""
    for layer in doc.layers:
        name = layer.dxf.name
        if not (name.isascii() and name.isprintable() and 0 < len(name) < 40 and name == name.strip()):
            continue
        # Layers that ezdxf adds of its own are not the file's.
        if re.search(rb"\n *2\r?\n" + re.escape(name.encode()) + rb"\r?\n", raw):
            print("layer", name)
    blocks = {}
    for b in doc.blocks:
        if b.name not in blocks:
            blocks[b.name] = b

    def expanded(name, chain):
        b = blocks.get(name)
        if b is None or name in chain or len(chain) > 60:
            return 0
        n = tally(b, chain + [name])
        return n["prims"] + n["parts"]

    # Loose prims by the kind of what they show, dimensions, and the prims
    # the inserts expand to. "other" is an upper bound: construction lines
    # on layers the file lacks, and the like, are dropped.
    def kind(e):
        t = e.dxftype()
        if t == "LINE":
            return "other" if drawn_line(e) else None
        if t in ("POINT", "SOLID", "LWPOLYLINE", "XLINE", "RAY"):
            return "other"
        if t == "CIRCLE":
            return "circle" if abs(e.dxf.radius) >= 0.0001 else None
        if t == "ARC":
            return "other" if abs(e.dxf.radius) >= 0.0001 else None
        if t == "ELLIPSE":
            return "ellipse" if -1 <= e.dxf.ratio <= 1 else None
        if t == "TRACE":
            return "other"
        if t == "MLINE":
            return "mline"
        if t == "POLYLINE":
            flags = e.dxf.get("flags", 0) & ~128
            if flags & (8 | 16 | 64):  # 3D: its projection
                return "other"
            if flags not in (0, 1, 2, 4) or (flags == 1 and len(e.vertices) == 0):
                return None
            return "other"
        if t == "LEADER":
            return "other"
        if t == "SPLINE":
            n = len(e.control_points)
            return None if n < 2 else "spline" if n < 101 else "other"
        if t == "TEXT":
            return "text" if e.dxf.get("text", "") else None
        if t == "MTEXT":
            return "mtext" if e.text else None
        return None

    def tally(entities, chain):
        n = {"prims": 0, "dims": 0, "parts": 0, "circle": 0, "ellipse": 0, "spline": 0, "text": 0, "mtext": 0,
             "mline": 0}
        for e in entities:
            t = e.dxftype()
            k = kind(e)
            if k:
                n["prims"] += 1
                if k != "other":
                    n[k] += 1
            elif t in ("DIMENSION", "ARC_DIMENSION", "LARGE_RADIAL_DIMENSION"):
                n["dims"] += 1
            elif t == "INSERT":
                n["parts"] += expanded(e.dxf.name, chain) * copies(e)
                # Attributes are placed as texts of their own, in no part.
                texts = sum(1 for a in e.attribs if a.dxf.get("text", ""))
                n["prims"] += texts
                n["text"] += texts
            elif t in ("MULTILEADER", "MLEADER"):
                for k in leader_prims(e):
                    n["prims"] += 1
                    if k != "other":
                        n[k] += 1
            elif t not in ("WIPEOUT", "IMAGE", "ACAD_TABLE") and getattr(
                e, "proxy_graphic", None
            ):
                for k in graphics_prims(e):
                    n["prims"] += 1
                    if k != "other":
                        n[k] += 1
            elif t == "ACAD_TABLE":
                # Drawn as the block of its picture.
                try:
                    name = e.xtags.get_subclass("AcDbBlockReference").get_first_value(2)
                except Exception:
                    name = ""
                n["parts"] += expanded(name, chain) if name else 0
        return n

    # What a MULTILEADER's context draws: each leader line (and its arrow
    # head), each dog leg, its text.
    def leader_prims(e):
        c = e.context
        out = []
        if e.dxf.get("leader_type", 1) != 0:
            for leader in c.leaders:
                for line in leader.lines:
                    if len(line.vertices) + (1 if leader.has_last_leader_line else 0) >= 2:
                        out += ["other"] if e.dxf.get("arrow_head_handle") else ["other", "other"]
        for leader in c.leaders:
            if leader.has_last_leader_line and leader.has_dogleg_vector and leader.dogleg_length > 0:
                out.append("other")
        if c.mtext and c.mtext.default_content:
            out.append("mtext")
        return out

    # What a proxy's graphics draw, as ezdxf decodes them.
    def graphics_prims(e):
        from ezdxf.proxygraphic import ProxyGraphic

        out = []
        try:
            for v in ProxyGraphic(e.proxy_graphic, doc).virtual_entities():
                t = v.dxftype()
                if t == "TEXT" and v.dxf.text:
                    out.append("text")
                elif t == "CIRCLE":
                    out.append("circle")
                elif t in ("POLYLINE", "HATCH", "ARC", "POINT"):
                    out.append("other")
        except Exception:
            pass
        return out

    def copies(e):
        c = max(1, e.dxf.get("column_count", 1))
        r = max(1, e.dxf.get("row_count", 1))
        return min(c * r, 10000)

    total = {}
    layouts = [doc.modelspace()]
    try:
        layouts.append(doc.layouts.active_layout())
    except Exception:
        pass
    for layout in layouts:
        for k, v in tally(layout, []).items():
            total[k] = total.get(k, 0) + v
    total["top"] = total.pop("prims")
    for k, v in total.items():
        print(k, v)


def leaders(out, samples):
    """An R2000 drawing of a MULTILEADER of two leader lines and a text,
    and what the converter should draw of it and of the proxy graphics of
    the samples given: "file NAME", "seg X1 Y1 X2 Y2" for each leg, "tip X Y"
    for each arrow head, "text HEX X Y" (Shift-JIS bytes) for each text."""
    from ezdxf.math import Vec2
    from ezdxf.proxygraphic import ProxyGraphic
    from ezdxf.render import mleader

    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    b = msp.add_multileader_mtext("Standard")
    b.set_content("壁の高さ", char_height=2.5)
    b.add_leader_line(mleader.ConnectionSide.left, [Vec2(-40, 30), Vec2(-20, 12)])
    b.add_leader_line(mleader.ConnectionSide.left, [Vec2(-40, -10)])
    b.build(insert=Vec2(10, 5))
    # And one whose content is a block.
    mark = doc.blocks.new("MARK")
    mark.add_circle((0, 0), 2)
    mark.add_line((-2, 0), (2, 0))
    b = msp.add_multileader_block("Standard")
    b.set_content(name="MARK", scale=1.5)
    b.add_leader_line(mleader.ConnectionSide.left, [Vec2(20, 60)])
    b.build(insert=Vec2(50, 50), rotation=30)
    path = out + "/multileader.dxf"
    doc.saveas(path)
    doc = ezdxf.readfile(path)
    print("file multileader.dxf")
    for ml in doc.modelspace().query("MULTILEADER"):
        # The legs and arrow heads as ezdxf draws them.
        for v in ml.virtual_entities():
            if v.dxftype() == "LINE":
                print("seg", v.dxf.start.x, v.dxf.start.y, v.dxf.end.x, v.dxf.end.y)
            elif v.dxftype() == "INSERT" and v.dxf.name == "MARK":
                for w in v.virtual_entities():
                    if w.dxftype() == "LINE":
                        print("seg", w.dxf.start.x, w.dxf.start.y, w.dxf.end.x, w.dxf.end.y)
                    else:
                        print("circle", w.dxf.center.x, w.dxf.center.y, w.dxf.radius)
            elif v.dxftype() == "INSERT":
                print("tip", v.dxf.insert.x, v.dxf.insert.y)
        c = ml.context
        if not c.mtext:
            continue
        words = re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), c.mtext.default_content)
        print("text", words.encode("cp932").hex(), c.mtext.insert.x, c.mtext.insert.y)
    for sample in samples:
        doc, _ = recover.readfile(sample)
        print("file", sample.rsplit("/", 1)[-1])
        for e in doc.modelspace().query("ACAD_PROXY_ENTITY"):
            for v in ProxyGraphic(e.proxy_graphic, doc).virtual_entities():
                t = v.dxftype()
                points = []
                if t == "POLYLINE":
                    points = [p for p in v.points()]
                elif t == "HATCH":
                    points = [p for p in v.paths[0].vertices]
                    points.append(points[0])
                elif t == "TEXT":
                    print("text", v.dxf.text.encode("cp932").hex(), v.dxf.insert.x, v.dxf.insert.y)
                for a, z in zip(points, points[1:]):
                    print("seg", a[0], a[1], z[0], z[1])


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "kinds":
        kinds(sys.argv[2])
    elif sys.argv[1] == "leaders":
        leaders(sys.argv[2], sys.argv[3:])
    else:
        for path in sys.argv[2:]:
            print("file", path.rsplit("/", 1)[-1])
            count(path)
