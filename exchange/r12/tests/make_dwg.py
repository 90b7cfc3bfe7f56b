#!/usr/bin/python3
"""Writes a DWG R12 drawing for the tests, with struct alone.

usage: make_dwg.py OUT.dwg DESC.json

DESC: {"version": "AC1009",
       "header": [[offset, "h"|"b"|"d"|"raw", value], ...],
       "tables": {"LAYER": [{"flags": 0, "name": "0", "color": 7, "ltype": 0}, ...], ...},
       "entities": [ENTITY, ...], "extras": [ENTITY, ...],
       "blocks": [{"name": "B", "flags": 0, "base": [x, y], "xref_path": "p",
                   "entities": [ENTITY, ...]}, ...],
       "from_dxf": "drawing.dxf" (optional: tables, blocks and entities of an
                   R12 DXF drawing as ezdxf reads it),
       "pad_to": n (optional: the file is cut or padded to n bytes instead)}

ENTITY: {"type": 1, "layer": 0, "color": c, "ltype": i, "elevation": z,
         "thickness": t, "handle": "2A", "eed": "hex", "paperspace": 1,
         "flag128": 1, "flat": 1 (flag 4 of LINE, POINT, 3DFACE: no z),
         "deleted": 1, "jump": address | {"extras": t}, "raw": "hex data",
         and the type's fields by their record names (see FIELDS)}.
A block's record lies at the blocks start plus its BLOCK record's offset;
the extras records follow a jump back to the entities end.

Layout: a 1727-byte header block, a 16-byte sentinel, the entities section
(empty here), 32 zero bytes, each table's records followed by 32 zero
bytes in the order BLOCK LAYER STYLE LTYPE VIEW UCS VPORT APPID DIMSTYLE VX,
the blocks section (empty), 32 zero bytes, a 32-byte extras section and the
154-byte trailer whose locator block lies 150 bytes before the end. The
reader checks no CRC, so they are left zero.
"""
import json
import math
import struct
import sys

KINDS = ["BLOCK", "LAYER", "STYLE", "LTYPE", "VIEW", "UCS", "VPORT", "APPID", "DIMSTYLE", "VX"]
SIZES = [45, 41, 198, 191, 153, 109, 253, 37, 324, 43]
HEADER_ENTRY = [44, 54, 64, 74, 84, 1007, 1280, 1298, 1314, 1695]
SENTINEL = bytes([0xC4, 0x6E, 0x68, 0x54, 0xF8, 0x6E, 0x33, 0x30, 0x63, 0x3E, 0xC1, 0x85, 0x2A, 0xDC, 0x94, 0x01])


def put(buf, at, fmt, *values):
    struct.pack_into("<" + fmt, buf, at, *values)


def text(buf, at, width, s):
    b = s.encode("cp932")[: width - 1]
    buf[at : at + len(b)] = b


def record(kind, r):
    size = SIZES[kind]
    b = bytearray(size)
    b[0] = r.get("flags", 0)
    text(b, 1, 33, r.get("name", ""))
    k = KINDS[kind]
    if k == "LAYER":
        put(b, 35, "hh", r.get("color", 7), r.get("ltype", 0))
    elif k == "LTYPE":
        text(b, 35, 48, r.get("description", ""))
        dashes = r.get("dashes", [])
        b[83] = r.get("alignment", 65)
        b[84] = r.get("count", len(dashes))
        put(b, 85, "d", r.get("length", sum(abs(d) for d in dashes)))
        for i, d in enumerate(dashes[:12]):
            put(b, 93 + 8 * i, "d", d)
    elif k == "STYLE":
        put(b, 35, "dd", r.get("height", 0.0), r.get("width", 1.0))
        put(b, 51, "d", math.radians(r.get("oblique", 0.0)))
        b[59] = r.get("generation", 0)
        put(b, 60, "d", r.get("last_height", 0.2))
        text(b, 68, 64, r.get("font", ""))
        text(b, 132, 64, r.get("bigfont", ""))
    elif k == "VPORT":
        put(b, 35, "4d", *r.get("lower_left", [0, 0]), *r.get("upper_right", [1, 1]))
        put(b, 123, "d", r.get("height", 9.0))
        put(b, 131, "2d", *r.get("center", [0, 0]))
        put(b, 147, "d", r.get("aspect", 1.0))
        put(b, 179, "8h", *r.get("modes", [0, 100, 1, 1, 0, 0, 0, 0]))
        put(b, 195, "d", math.radians(r.get("snap_angle", 0.0)))
    elif k == "BLOCK":
        put(b, 35, "I", r.get("offset", 0))
    elif k == "VX":
        put(b, 35, "Ih", r.get("address", 0), r.get("number", 0))
    return bytes(b)


# The type's fields in file order: (name, kind, option bit or 0 for always).
# kinds: p2 x,y; p3 x,y,z; pz x,y and z unless flat; d double; a angle
# (degrees given, radians written); h int16; b byte; t text.
FIELDS = {
    1: [("start", "pz", 0), ("end", "pz", 0), ("extrusion", "p3", 1)],
    21: [("start", "pz", 0), ("end", "pz", 0), ("extrusion", "p3", 1)],
    2: [("point", "pz", 0), ("extrusion", "p3", 1), ("xaxis_angle", "a", 16)],
    3: [("center", "p2", 0), ("radius", "d", 0), ("extrusion", "p3", 1)],
    8: [("center", "p2", 0), ("radius", "d", 0), ("start_angle", "a", 0), ("end_angle", "a", 0),
        ("extrusion", "p3", 1)],
    9: [("corner1", "p2", 0), ("corner2", "p2", 0), ("corner3", "p2", 0), ("corner4", "p2", 0),
        ("extrusion", "p3", 1)],
    22: [("corner1", "pz", 0), ("corner2", "pz", 0), ("corner3", "pz", 0), ("corner4", "pz", 0),
         ("invisible_edges", "h", 1)],
    7: [("point", "p2", 0), ("height", "d", 0), ("value", "t", 0), ("rotation", "a", 1), ("width_factor", "d", 2),
        ("oblique", "a", 4), ("style", "b", 8), ("generation", "b", 16), ("halign", "b", 32),
        ("align_point", "p2", 64), ("extrusion", "p3", 128), ("valign", "b", 256)],
    4: [("point", "p2", 0), ("size", "d", 0), ("shape_number", "b", 0), ("rotation", "a", 1), ("style", "b", 2),
        ("width_factor", "d", 4), ("oblique", "a", 8), ("extrusion", "p3", 16)],
    15: [("point", "p2", 0), ("height", "d", 0), ("value", "t", 0), ("prompt", "t", 0), ("tag", "t", 0),
         ("flags", "b", 0), ("field_length", "h", 1), ("rotation", "a", 2), ("width_factor", "d", 4),
         ("oblique", "a", 8), ("style", "b", 16), ("generation", "b", 32), ("halign", "b", 64),
         ("align_point", "p2", 128), ("extrusion", "p3", 256), ("valign", "b", 512)],
    16: [("point", "p2", 0), ("height", "d", 0), ("value", "t", 0), ("tag", "t", 0),
         ("flags", "b", 0), ("field_length", "h", 1), ("rotation", "a", 2), ("width_factor", "d", 4),
         ("oblique", "a", 8), ("style", "b", 16), ("generation", "b", 32), ("halign", "b", 64),
         ("align_point", "p2", 128), ("extrusion", "p3", 256), ("valign", "b", 512)],
    14: [("block", "h", 0), ("point", "p2", 0), ("xscale", "d", 1), ("yscale", "d", 2), ("rotation", "a", 4),
         ("zscale", "d", 8), ("columns", "h", 16), ("rows", "h", 32), ("column_spacing", "d", 64),
         ("row_spacing", "d", 128), ("extrusion", "p3", 256)],
    17: [],
    13: [],
    19: [("flags", "b", 1), ("start_width", "d", 2), ("end_width", "d", 4), ("extrusion", "p3", 8),
         ("mcount", "h", 16), ("ncount", "h", 32), ("mdensity", "h", 64), ("ndensity", "h", 128),
         ("curve_type", "b", 256)],
    20: [("point", "p2", 0), ("start_width", "d", 1), ("end_width", "d", 2), ("bulge", "d", 4), ("flags", "b", 8),
         ("tangent", "a", 16), ("face1", "h", 32), ("face2", "h", 64), ("face3", "h", 128), ("face4", "h", 256)],
    12: [("base_point", "p2", 0), ("xref_path", "t", 2), ("name2", "t", 4)],
}
FIELDS[11] = FIELDS[9]


def field(kind, v, flat):
    if kind == "p2":
        return struct.pack("<2d", *v[:2])
    if kind == "p3":
        return struct.pack("<3d", *v[:3])
    if kind == "pz":
        return struct.pack("<2d", *v[:2]) + (b"" if flat else struct.pack("<d", v[2] if len(v) > 2 else 0.0))
    if kind == "d":
        return struct.pack("<d", v)
    if kind == "a":
        return struct.pack("<d", math.radians(v))
    if kind == "h":
        return struct.pack("<h", v)
    if kind == "b":
        return struct.pack("<B", v)
    b = v.encode("cp932")
    return struct.pack("<h", len(b)) + b


def entity(e, extras_start=0):
    """One record's bytes."""
    if "jump" in e:
        j = e["jump"]
        if isinstance(j, dict):
            return struct.pack("<BBHhBB", 18, 0, 8, j["extras"], 0, 0x80)
        return struct.pack("<BBHI", 18, 0, 8, j)
    t = e["type"]
    flags, extra = 0, 0
    data = b""
    eed = bytes.fromhex(e["eed"]) if "eed" in e else None
    if eed is not None:
        extra |= 2
    if "paperspace" in e:
        extra |= 4
    if extra:
        flags |= 64
        data += bytes([extra])
    if eed is not None:
        data += struct.pack("<h", len(eed)) + eed
    if "color" in e:
        flags |= 1
        data += bytes([e["color"]])
    if "ltype" in e:
        flags |= 2
        data += struct.pack("<h", e["ltype"])
    flat = bool(e.get("flat"))
    if t in (1, 2, 21, 22):
        if flat:
            flags |= 4
    elif "elevation" in e:
        flags |= 4
        data += struct.pack("<d", e["elevation"])
    if "thickness" in e:
        flags |= 8
        data += struct.pack("<d", e["thickness"])
    if "handle" in e:
        flags |= 32
        h = bytes.fromhex(e["handle"] if len(e["handle"]) % 2 == 0 else "0" + e["handle"])
        data += bytes([len(h)]) + h
    if "paperspace" in e:
        data += struct.pack("<h", e["paperspace"])
    if e.get("flag128"):
        flags |= 128
    opts = e.get("opts", 0)
    if "raw" in e:
        data += bytes.fromhex(e["raw"])
    else:
        for name, kind, bit in FIELDS.get(t, []):
            if bit == 0 or name in e:
                if t == 20 and name == "point" and "point" not in e:
                    continue
                v = e.get(name, [0, 0, 0] if kind.startswith("p") else "" if kind == "t" else 0)
                opts |= bit
                data += field(kind, v, flat)
    if t == 20 and "point" not in e:
        opts |= 0x8000  # no location: a high byte
    typ = t | (0x80 if e.get("deleted") else 0)
    return struct.pack("<BBHhH", typ, flags, 8 + len(data), e.get("layer", 0), opts & 0xFFFF) + data


def from_dxf(path, desc):
    """The tables, blocks and entities of an ezdxf-read R12 drawing."""
    import ezdxf

    doc = ezdxf.readfile(path)
    layers = [l.dxf.name for l in doc.layers]
    ltypes = [l.dxf.name for l in doc.linetypes]
    styles = [s.dxf.name for s in doc.styles]
    blocks = list(doc.blocks)
    bnames = [b.name if b.name.lower() not in ("*model_space", "*paper_space") else "$" + b.name[1:] for b in blocks]
    tables = desc.setdefault("tables", {})
    tables["LAYER"] = [{"name": n, "color": doc.layers.get(n).dxf.color, "ltype": 0} for n in layers]
    tables["LTYPE"] = [{"name": n} for n in ltypes]
    tables["STYLE"] = [{"name": n, "font": "txt"} for n in styles]
    tables["APPID"] = [{"name": a.dxf.name} for a in doc.appids]

    def index(names, n, absent=-1):
        return names.index(n) if n in names else absent

    def conv(e):
        d = e.dxf
        t = e.dxftype()
        r = {"layer": index(layers, d.layer)}
        if d.hasattr("color"):
            r["color"] = d.color
        if d.hasattr("linetype"):
            r["ltype"] = 32766 if d.linetype.upper() == "BYBLOCK" else index(ltypes, d.linetype)
        if d.hasattr("thickness"):
            r["thickness"] = d.thickness
        if d.get("paperspace", 0):
            r["paperspace"] = d.paperspace
        if t == "LINE":
            r.update(type=1, start=list(d.start), end=list(d.end))
        elif t == "POINT":
            r.update(type=2, point=list(d.location))
            if d.hasattr("angle"):
                r["xaxis_angle"] = d.angle
        elif t == "CIRCLE":
            r.update(type=3, center=list(d.center), radius=d.radius, elevation=d.center[2])
            if d.hasattr("extrusion"):
                r["extrusion"] = list(d.extrusion)
        elif t == "ARC":
            r.update(type=8, center=list(d.center), radius=d.radius, elevation=d.center[2],
                     start_angle=d.start_angle, end_angle=d.end_angle)
        elif t in ("TRACE", "SOLID"):
            r.update(type=9 if t == "TRACE" else 11, elevation=d.vtx3[2])
            for i in range(4):
                r["corner%d" % (i + 1)] = list(d.get("vtx%d" % i))
        elif t == "3DFACE":
            r.update(type=22)
            for i in range(4):
                r["corner%d" % (i + 1)] = list(d.get("vtx%d" % i))
            if d.hasattr("invisible"):
                r["invisible_edges"] = d.invisible
        elif t in ("TEXT", "ATTRIB", "ATTDEF"):
            r.update(type={"TEXT": 7, "ATTRIB": 16, "ATTDEF": 15}[t], point=list(d.insert), elevation=d.insert[2],
                     height=d.get("height", 0), value=d.text or "")
            for name, key in (("rotation", "rotation"), ("width", "width_factor"), ("oblique", "oblique"),
                              ("halign", "halign"), ("valign", "valign"), ("align_point", "align_point")):
                if d.hasattr(name):
                    r[key] = list(d.get(name)) if name == "align_point" else d.get(name)
            if d.hasattr("style"):
                r["style"] = index(styles, d.style)
            if t != "TEXT":
                r.update(tag=d.tag, flags=d.get("flags", 0))
            if t == "ATTDEF":
                r["prompt"] = d.get("prompt", "")
        elif t == "SHAPE":
            r.update(type=4, point=list(d.insert), size=d.size, shape_number=0)
        elif t == "INSERT":
            r.update(type=14, block=index([b.name for b in blocks], d.name), point=list(d.insert),
                     elevation=d.insert[2], flag128=1 if e.attribs else 0)
            for name, key in (("xscale", "xscale"), ("yscale", "yscale"), ("zscale", "zscale"),
                              ("rotation", "rotation"), ("column_count", "columns"), ("row_count", "rows"),
                              ("column_spacing", "column_spacing"), ("row_spacing", "row_spacing")):
                if d.hasattr(name):
                    r[key] = d.get(name)
        elif t == "POLYLINE":
            r.update(type=19, flags=d.get("flags", 0), flag128=1)
            if d.hasattr("m_count"):
                r["mcount"] = d.m_count
            if d.hasattr("n_count"):
                r["ncount"] = d.n_count
            if d.hasattr("elevation"):
                r["elevation"] = d.elevation[2]
        elif t == "VERTEX":
            r.update(type=20, point=list(d.location), elevation=d.location[2])
            for name, key in (("start_width", "start_width"), ("end_width", "end_width"), ("bulge", "bulge"),
                              ("flags", "flags"), ("vtx0", "face1"), ("vtx1", "face2"), ("vtx2", "face3"),
                              ("vtx3", "face4")):
                if d.hasattr(name):
                    r[key] = d.get(name)
            if any(k in r for k in ("face4",)):
                r.pop("face4")  # its option bit lies in the high byte, which means no location
        elif t == "SEQEND":
            r.update(type=17)
        else:
            return None
        if d.hasattr("handle"):
            r["handle"] = d.handle
        return r

    def flatten(entities):
        for e in entities:
            yield e
            if e.dxftype() == "POLYLINE":
                yield from e.vertices
                yield e.seqend
            elif e.dxftype() == "INSERT" and e.attribs:
                yield from e.attribs
                yield e.seqend

    desc["entities"] = [r for r in (conv(e) for e in flatten(doc.modelspace())) if r]
    desc["blocks"] = []
    for b, name in zip(blocks, bnames):
        layout = name.startswith("$")
        ents = [] if layout else [r for r in (conv(e) for e in flatten(b)) if r]
        desc["blocks"].append({"name": name, "flags": b.block.dxf.get("flags", 0),
                               "base": list(b.block.dxf.base_point)[:2], "entities": ents})


def main():
    out, desc_path = sys.argv[1], sys.argv[2]
    with open(desc_path) as f:
        desc = json.load(f)
    head = bytearray(1727)
    head[0:6] = desc.get("version", "AC1009").encode()[:6]
    for at, kind, value in desc.get("header", []):
        if kind == "raw":
            data = bytes.fromhex(value)
            head[at : at + len(data)] = data
        else:
            put(head, at, kind, value)

    if "from_dxf" in desc:
        from_dxf(desc["from_dxf"], desc)
    body = bytearray(head) + SENTINEL
    entities_start = len(body)
    for e in desc.get("entities", []):
        body += entity(e)
    entities_end = len(body)
    body += bytes(32)
    entries = []
    tables = desc.setdefault("tables", {})
    # The blocks area: each block's BLOCK record, its entities, its ENDBLK.
    area = bytearray()
    block_records = list(tables.get("BLOCK", []))
    for b in desc.get("blocks", []):
        offset = len(area)
        start = {"type": 12, "base_point": b.get("base", [0, 0])}
        if "xref_path" in b:
            start["xref_path"] = b["xref_path"]
        area += entity(start)
        for e in b.get("entities", []):
            area += entity(e)
        area += entity({"type": 13})
        block_records.append({"flags": b.get("flags", 0), "name": b["name"], "offset": offset})
    tables["BLOCK"] = block_records
    for kind, name in enumerate(KINDS):
        records = tables.get(name, [])
        address = len(body)
        for r in records:
            body += record(kind, r)
        body += bytes(32)
        entries.append((kind, SIZES[kind], len(records), address))
    blocks_start = len(body)
    body += area
    body += bytes(32)
    extras_start = len(body)
    for e in desc.get("extras", []):
        body += entity(e)
    if desc.get("extras"):
        body += entity({"jump": entities_end})
    body += bytes(32)

    locator = bytearray(128)
    put(locator, 0, "IIII", entities_start, entities_end, blocks_start, extras_start)
    put(locator, 26, "h", 10)
    for kind, size, count, address in entries:
        put(locator, 28 + 10 * kind, "hhhI", kind, size, count, address)
        put(body, HEADER_ENTRY[kind], "hiI", size, count, address)
    put(body, 20, "IIIII", entities_start, entities_end, blocks_start, 0x40000000, extras_start)
    put(body, 40, "I", 0x80000000)

    trailer_at = len(body)
    trailer = bytearray(154)
    put(trailer, 0, "hh", 16, 138)
    trailer[4:132] = locator
    put(trailer, 132, "I", trailer_at - 16)
    body += trailer
    if "pad_to" in desc:
        n = desc["pad_to"]
        body = body[:n] + bytes(max(0, n - len(body)))
    with open(out, "wb") as f:
        f.write(body)


if __name__ == "__main__":
    main()
