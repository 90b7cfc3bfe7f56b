#!/usr/bin/env python3
"""Writes a DWG R13, R14 or R2000 drawing from a small description, and the
same drawing as DXF through ezdxf to compare with.

    make_dwg.py DESCRIPTION.json OUT.dwg [OUT.dxf]
    make_dwg.py --json '{"version": "AC1015", ...}' OUT.dwg [OUT.dxf]

The writer knows the file's layouts itself (its own bit writer, Python's
struct), nothing of the engine: file header and section locators, header
variables, classes, control objects, layers, linetypes, text styles,
applications, block records with BLOCK and ENDBLK, the entities LINE,
CIRCLE, ARC, POINT and TEXT, and the object map, every CRC computed.

Description (every key may be left out):
  version     "AC1012" (R13), "AC1014" (R14), "AC1015" (R2000); the case of
              the letters is kept as given
  codepage    the file header's code-page number (30 ANSI_1252, 38 ANSI_932)
  treedepth   TREEDEPTH (3020)
  create_ms   milliseconds of TDCREATE's day (R2000: TDUCREATE)
  flags_bit9  the R2000 flags long's bit 9 (LWDISPLAY is its inverse)
  flags_short the flags long in the BLONG's one-byte form (its low byte)
  layers      [{"name", "color", "off", "lw" (R2000 lineweight index)}]
  entities    [{"type": "LINE", "layer", "color", "ltype" ("BYLAYER",
              "BYBLOCK", "CONTINUOUS"), "start", "end"}, CIRCLE "center"
              "radius", ARC + "start_angle" "end_angle" (radians), POINT
              "location", TEXT "text" "insert" "height" "rotation"]
  entities also take the kinds that own objects or hold arrays: LWPOLYLINE
              (R2000) "points" [[x, y]...], SPLINE "fit" [[x, y, z]...],
              INSERT "block" (a name of "blocks"), "insert", "attribs"
              [{"tag", "text"}] (each an ATTRIB, then a SEQEND), POLYLINE
              "vertices" [[x, y] or [x, y, start width]...] (2-D vertices,
              then a SEQEND)
  generate    {"lines": n, "circles": m, "layers": k}: n LINEs and m CIRCLEs
              on k layers "L0".. (added to "entities"); every third LINE has
              the R2000 lineweight index 5 (0.18 mm), the others by layer
  blocks      [{"name", "entities": [...]}]
  classes     [{"number", "app", "cpp", "dxf", "entity"}]
  vport       {"center", "height", "aspect", "snap", "grid"}: the active
              viewport record "*ACTIVE"
  ucs         [{"name", "origin"}] (eight at most); "ucsname" and "pucsname"
              name the header's current model and paper UCS
  views       [{"name", "center", "height", "width", "twist" (radians),
              "ucs_origin" (R2000: a view with an associated UCS)}]
  dimstyles   [{"name", "dimasz", "dimtxt", "dimscale", "dimgap", "dimtad",
              "dimclrd", "dimpost", "dimlunit"}]
  vx          [{"name", "on"}]: viewport entity headers
  psvpscale, pinsbase   the R2000 header's PSVPSCALE and PINSBASE
  entities also take "plotstyle" (R2000: a plot style by that handle),
              "reactors" (a count of reactors the object does not hold),
              "eed_size" and "eed_bytes" (one block of extended data of that
              declared size holding that many bytes: fewer is a damaged object)
  shuffle     a seed: the objects lie in the file in an order shuffled by it
              (the map still lists them by handle)
  dim_blocks  n anonymous dimension blocks "*D1".. (added to "blocks")
  mutate      a list of: "model_not_in_map", "first_block_not_in_map",
              "last_points_to_itself" (the last entity's next names itself
              and the block names no last entity), "cycle" (the last entity's
              next names the first), "garbage_entity" (an object of type 499
              between the entities, passed by its size)
"""
import json
import math
import struct
import sys

# --- CRC (the DWG format's 16-bit CRC, reflected polynomial 0xA001) --------

CRC_TABLE = []
for i in range(256):
    c = i
    for _ in range(8):
        c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
    CRC_TABLE.append(c)


def crc16(data, seed):
    for b in data:
        seed = (seed >> 8) ^ CRC_TABLE[(seed ^ b) & 0xFF]
    return seed & 0xFFFF


# --- bit writer -------------------------------------------------------------


class Bits:
    def __init__(self):
        self.buf = bytearray()
        self.pos = 0  # bits written

    def bit(self, v):
        if self.pos % 8 == 0:
            self.buf.append(0)
        if v:
            self.buf[-1] |= 0x80 >> (self.pos % 8)
        self.pos += 1

    def bits(self, v, n):
        for i in range(n - 1, -1, -1):
            self.bit((v >> i) & 1)

    def raw(self, data):
        for b in data:
            self.bits(b, 8)

    def RC(self, v):
        self.bits(v & 0xFF, 8)

    def RS(self, v):
        self.raw(struct.pack("<H", v & 0xFFFF))

    def RL(self, v):
        self.raw(struct.pack("<I", v & 0xFFFFFFFF))

    def RD(self, v):
        self.raw(struct.pack("<d", v))

    def B(self, v):
        self.bit(1 if v else 0)

    def coded(self, v, raw):
        """BS or BL: 10 for 0, 01 and a byte for 1 to 255, else 00 and raw."""
        if v == 0:
            self.bits(2, 2)
        elif 0 < v < 256:
            self.bits(1, 2)
            self.RC(v)
        else:
            self.bits(0, 2)
            raw(v)

    def BS(self, v):
        self.coded(v, self.RS)

    def BL(self, v):
        self.coded(v, self.RL)

    def BD(self, v):
        if v == 0.0:
            self.bits(2, 2)
        elif v == 1.0:
            self.bits(1, 2)
        else:
            self.bits(0, 2)
            self.RD(v)

    def DD(self, v, default):
        if v == default:
            self.bits(0, 2)
        else:
            self.bits(3, 2)
            self.RD(v)

    def P3(self, p):
        for c in p:
            self.BD(c)

    def P2raw(self, p):
        self.RD(p[0])
        self.RD(p[1])

    def T(self, data):
        self.BS(len(data))
        self.raw(data)

    def H(self, code, value):
        vb = b""
        while value:
            vb = bytes([value & 0xFF]) + vb
            value >>= 8
        self.bits(code, 4)
        self.bits(len(vb), 4)
        self.raw(vb)

    def patch_RL(self, bitpos, v):
        data = struct.pack("<I", v)
        for k, byte in enumerate(data):
            for i in range(8):
                p = bitpos + 8 * k + i
                mask = 0x80 >> (p % 8)
                if (byte >> (7 - i)) & 1:
                    self.buf[p // 8] |= mask
                else:
                    self.buf[p // 8] &= ~mask & 0xFF

    def data(self):
        return bytes(self.buf)


def modular_char(v):
    neg = v < 0
    v = abs(v)
    out = bytearray()
    while v >= 0x40:
        out.append((v & 0x7F) | 0x80)
        v >>= 7
    out.append(v | (0x40 if neg else 0))
    return bytes(out)


def modular_char_u(v):
    out = bytearray()
    while v >= 0x80:
        out.append((v & 0x7F) | 0x80)
        v >>= 7
    out.append(v)
    return bytes(out)


def modular_short(n):
    if n < 0x8000:
        return struct.pack("<H", n)
    return struct.pack("<HH", (n & 0x7FFF) | 0x8000, n >> 15)


HEADER_START = bytes.fromhex("CF7B1F23FDDE38A95F7C68B84E6D335F")
HEADER_END = bytes.fromhex("3084E0DC0221C756A0839747B192CCA0")
CLASSES_START = bytes.fromhex("8DA1C4B8C4A9F8C5C0DCF45FE7CFB68A")
CLASSES_END = bytes.fromhex("72 5E 3B 47 3B 56 07 3A 3F 23 0B A0 18 30 49 75".replace(" ", ""))
FILE_HEADER_END = bytes.fromhex("95A04E2899821AE55E41E05F9D3A4D00")
FILE_HEADER_MAGIC = {3: 0xA598, 4: 0x8101, 5: 0x3CC4, 6: 0x8461}

# Object types.
T_TEXT, T_BLOCK, T_ENDBLK, T_ARC, T_CIRCLE, T_LINE, T_POINT = 1, 4, 5, 17, 18, 19, 27
T_ATTRIB, T_SEQEND, T_INSERT, T_VERTEX_2D, T_POLYLINE_2D, T_SPLINE, T_LWPOLYLINE = 2, 6, 7, 10, 15, 36, 77
T_BLOCK_CONTROL, T_BLOCK_HEADER, T_LAYER_CONTROL, T_LAYER = 48, 49, 50, 51
T_STYLE_CONTROL, T_STYLE, T_LTYPE_CONTROL, T_LTYPE = 52, 53, 56, 57
T_APPID_CONTROL, T_APPID = 66, 67
T_UCS_CONTROL, T_UCS = 62, 63
T_VPORT_CONTROL, T_VPORT = 64, 65
T_VIEW_CONTROL, T_VIEW = 60, 61
T_DIMSTYLE_CONTROL, T_DIMSTYLE = 68, 69
DEFAULT_CLASSES = [{"number": 500, "cpp": "AcDbDictionaryVar", "dxf": "DICTIONARYVAR", "entity": False}]
T_VX_CONTROL, T_VX = 70, 71


class Writer:
    def __init__(self, desc):
        self.desc = desc
        self.sig = desc.get("version", "AC1015")
        v = self.sig.upper()
        self.r2000 = v == "AC1015"
        self.r13 = v == "AC1012"
        self.enc = "cp932" if desc.get("codepage", 30) == 38 else "cp1252"
        self.objects = {}  # handle -> bytes of the whole object (size, data, CRC)
        self.next_handle = 0x100

    def text(self, s):
        return s.encode(self.enc)

    def new_handle(self):
        h = self.next_handle
        self.next_handle += 1
        return h

    # --- framing -----------------------------------------------------------

    def object(self, handle, body):
        data = body.data()
        ms = modular_short(len(data))
        self.objects[handle] = ms + data + struct.pack("<H", crc16(ms + data, 0xC0C1))

    def start_nonentity(self, otype, handle, reactors=0):
        b = Bits()
        b.BS(otype)
        mark = None
        if self.r2000:
            mark = b.pos
            b.RL(0)
            b.H(0, handle)
            b.BS(0)  # no extended data
            b.BL(reactors)
        else:
            b.H(0, handle)
            b.BS(0)
            mark = b.pos
            b.RL(0)
            b.BS(reactors)
        return b, mark

    def eed(self, b, e):
        """Extended data of an entity: one block of "eed_size" declared bytes
        holding "eed_bytes" of them (fewer: a damaged object)."""
        if "eed_size" in e:
            b.BS(e["eed_size"])
            b.H(5, 0x12)  # ACAD
            b.raw(bytes(e.get("eed_bytes", e["eed_size"])))
        b.BS(0)

    def start_entity(self, otype, handle, e, mode):
        b = Bits()
        b.BS(otype)
        if self.r2000:
            mark = b.pos
            b.RL(0)
            b.H(0, handle)
            self.eed(b, e)
            b.B(0)  # no graphics
        else:
            b.H(0, handle)
            self.eed(b, e)
            b.B(0)
            mark = b.pos
            b.RL(0)
        b.bits(mode, 2)
        ltype = e.get("ltype", "BYLAYER")
        if self.r2000:
            b.BL(e.get("reactors", 0))
            b.B(0)  # links follow
            b.BS(e.get("color", 256))
            b.BD(1.0)
            b.bits({"BYLAYER": 0, "BYBLOCK": 1, "CONTINUOUS": 2}[ltype], 2)
            b.bits(3 if "plotstyle" in e else 0, 2)  # by handle, else by layer
            b.BS(0)
            b.RC(e.get("lwbyte", 29))
        else:
            b.BS(e.get("reactors", 0))
            b.B(ltype == "BYLAYER")
            b.B(0)
            b.BS(e.get("color", 256))
            b.BD(1.0)
            b.BS(0)
        return b, mark

    def handles_start(self, b, mark):
        b.patch_RL(mark, b.pos)

    def entity_handles(self, b, mark, e, mode, owner, prev, nxt):
        self.handles_start(b, mark)
        if mode == 0:
            b.H(4, owner)
        b.H(3, 0)  # no extension dictionary
        layer = self.layer_handles[e.get("layer", "0")]
        ltype = e.get("ltype", "BYLAYER")
        if self.r2000:
            b.H(4, prev)
            b.H(4, nxt)
            b.H(5, layer)
            if "plotstyle" in e:
                b.H(5, e["plotstyle"])
        else:
            b.H(5, layer)
            if ltype != "BYLAYER":
                b.H(5, self.ltype_handles[ltype])
            b.H(4, prev)
            b.H(4, nxt)

    # --- the drawing's objects -----------------------------------------------

    def control(self, otype, handle, entries, extra=()):
        b, mark = self.start_nonentity(otype, handle)
        if otype == T_DIMSTYLE_CONTROL and self.r2000:
            b.BS(len(entries))
            b.RC(0)
        else:
            b.BL(len(entries))
        self.handles_start(b, mark)
        b.H(4, 0)  # parent
        b.H(3, 0)  # extension dictionary
        for h in entries:
            b.H(2, h)
        for h in extra:
            b.H(3, h)
        self.object(handle, b)

    def record_head(self, otype, handle, name):
        b, mark = self.start_nonentity(otype, handle)
        b.T(self.text(name))
        return b, mark

    def record_tail(self, b, mark, control):
        self.handles_start(b, mark)
        b.H(4, control)
        b.H(3, 0)

    def layer(self, handle, l):
        b, mark = self.record_head(T_LAYER, handle, l["name"])
        b.B(0)
        b.BS(0)
        b.B(0)
        color = l.get("color", 7)
        off = l.get("off", False)
        if self.r2000:
            flags = (2 if off else 0) | 16 | (l.get("lw", 31) << 5)  # plotted
            b.BS(flags)
            b.BS(-abs(color) if off else color)
        else:
            b.B(0)  # frozen
            b.B(off)
            b.B(0)
            b.B(0)
            b.BS(color)
        self.record_tail(b, mark, 0x2)
        if self.r2000:
            b.H(5, 0)  # external-reference block
            b.H(5, 0)  # plot style
        else:
            b.H(5, 0)
        b.H(5, self.ltype_handles["CONTINUOUS"])
        self.object(handle, b)

    def ltype(self, handle, name, desc=""):
        b, mark = self.record_head(T_LTYPE, handle, name)
        b.B(0)
        b.BS(0)
        b.B(0)
        b.T(self.text(desc))
        b.BD(0.0)
        b.RC(65)
        b.RC(0)
        b.raw(bytes(256))
        self.record_tail(b, mark, 0x5)
        b.H(5, 0)
        self.object(handle, b)

    def style(self, handle, name):
        b, mark = self.record_head(T_STYLE, handle, name)
        b.B(0)
        b.BS(0)
        b.B(0)
        b.B(0)
        b.B(0)
        b.BD(0.0)
        b.BD(1.0)
        b.BD(0.0)
        b.RC(0)
        b.BD(0.2)
        b.T(b"txt")
        b.T(b"")
        self.record_tail(b, mark, 0x3)
        b.H(5, 0)
        self.object(handle, b)

    def appid(self, handle, name):
        b, mark = self.record_head(T_APPID, handle, name)
        b.B(0)
        b.BS(0)
        b.B(0)
        b.RC(0)
        self.record_tail(b, mark, 0x9)
        b.H(5, 0)
        self.object(handle, b)

    def ucs(self, handle, u):
        b, mark = self.record_head(T_UCS, handle, u["name"])
        b.bits(0b0100, 4)  # not from a reference: 64-flag 0, index 10 (zero), dependent 0
        b.P3([float(x) for x in u.get("origin", (0, 0, 0))])
        b.P3((1.0, 0.0, 0.0))
        b.P3((0.0, 1.0, 0.0))
        if self.r2000:
            b.BD(0.0)
            b.BD(0.0)
            b.BS(0)
        self.record_tail(b, mark, 0x7)
        b.H(5, 0)
        if self.r2000:
            b.H(5, 0)  # base UCS
            b.H(5, 0)  # named UCS
        self.object(handle, b)

    def vport(self, handle, v):
        b, mark = self.record_head(T_VPORT, handle, "*ACTIVE")
        b.B(0)
        b.BS(0)
        b.B(0)
        height = float(v.get("height", 9.0))
        b.BD(height)
        b.BD(float(v.get("aspect", 1.5)) * height)
        b.P2raw([float(x) for x in v.get("center", (6.0, 4.5))])
        b.P3((0.0, 0.0, 0.0))
        b.P3((0.0, 0.0, 1.0))
        b.BD(0.0)
        b.BD(50.0)
        b.BD(0.0)
        b.BD(0.0)
        grid = 1 if v.get("grid") else 0
        if self.r2000:
            b.bits(0, 3)  # view mode
            b.B(1)
            b.bits(0, 5)
            b.bits(0, 3)
        else:
            b.B(0)
            b.bits(0, 3)
        # The same bits in both releases (R13 names some of them otherwise).
        b.P2raw((0.0, 0.0))
        b.P2raw((1.0, 1.0))
        b.B(0)
        b.BS(100)
        b.B(1)  # fast zoom
        b.B(1)
        b.B(0)
        b.B(grid)
        b.P2raw((10.0, 10.0))
        b.B(0)
        b.B(0)
        b.BS(0)
        b.BD(0.0)
        b.P2raw((0.0, 0.0))
        b.P2raw([float(x) for x in v.get("snap", (0.5, 0.5))])
        if self.r2000:
            b.B(0)
            b.B(1)
            b.P3((0.0, 0.0, 0.0))
            b.P3((1.0, 0.0, 0.0))
            b.P3((0.0, 1.0, 0.0))
            b.BD(0.0)
            b.BS(0)
        self.record_tail(b, mark, 0x8)
        b.H(5, 0)
        if self.r2000:
            for _ in range(3):
                b.H(5, 0)
        self.object(handle, b)

    def view(self, handle, v):
        b, mark = self.record_head(T_VIEW, handle, v["name"])
        b.B(0)
        b.BS(0)
        b.B(0)
        b.bits(0, 2)  # the height in full
        b.RD(float(v.get("height", 10.0)))
        b.BD(float(v.get("width", 15.0)))
        b.P2raw([float(x) for x in v.get("center", (5.0, 5.0))])
        b.P3((0.0, 0.0, 0.0))
        b.P3((0.0, 0.0, 1.0))
        b.BD(float(v.get("twist", 0.0)))
        b.BD(50.0)
        b.BD(0.0)
        b.BD(0.0)
        ucs = self.r2000 and "ucs_origin" in v
        if self.r2000:
            b.bits(0, 3)  # view mode
            b.B(1)
            b.RC(0)  # render mode
            b.B(0)  # model space
            b.B(ucs)
            if ucs:
                b.P3([float(x) for x in v["ucs_origin"]])
                b.P3((1.0, 0.0, 0.0))
                b.P3((0.0, 1.0, 0.0))
                b.BD(0.0)
                b.BS(0)
        else:
            b.B(0)
            b.bits(0, 4)
        self.record_tail(b, mark, 0x6)
        b.H(5, 0)
        if ucs:
            b.H(5, 0)  # base UCS
            b.H(5, 0)  # named UCS
        self.object(handle, b)

    def dimstyle(self, handle, ds):
        b, mark = self.record_head(T_DIMSTYLE, handle, ds["name"])
        b.B(0)
        b.BS(0)
        b.B(0)
        g = lambda k, dflt: ds.get(k, dflt)
        post = self.text(g("dimpost", ""))
        reals1 = (g("dimscale", 1.0), g("dimasz", 0.18), 0.0625, 0.38, 0.18, 0.0, 0.0, 0.0, 0.0)
        reals2 = (g("dimtxt", 0.18), 0.09, 0.0, 25.4, 1.0, 0.0, 1.0, g("dimgap", 0.09))
        if self.r2000:
            b.T(post)
            b.T(b"")
            for v in reals1:
                b.BD(float(v))
            for _ in range(6):
                b.B(0)
            b.BS(g("dimtad", 0))
            b.BS(0)  # DIMZIN
            b.BD(0.0)  # DIMAZIN
            for v in reals2 + (0.0,):  # and DIMALTRND
                b.BD(float(v))
            b.B(0)  # DIMALT
            b.BS(2)  # DIMALTD
            for _ in range(4):
                b.B(0)
            b.BS(g("dimclrd", 0))
            b.BS(0)
            b.BS(0)
            # DIMUNIT(DIMADEC), DIMDEC, DIMTDEC, DIMALTU, DIMALTTD, DIMAUNIT,
            # DIMFRAC, DIMLUNIT, DIMDSEP, DIMTMOVE, DIMJUST
            for v in (0, 4, 4, 2, 2, 0, 0, g("dimlunit", 2), 46, 0, 0):
                b.BS(v)
            b.B(0)
            b.B(0)
            b.BS(1)  # DIMTOLJ
            for _ in range(3):
                b.BS(0)
            b.B(0)  # DIMUPT
            b.BS(3)  # DIMATFIT
            b.BS(-2)
            b.BS(-2)
            b.B(0)
            self.record_tail(b, mark, 0xA)
            b.H(5, 0)
            b.H(5, 0x11)  # DIMTXSTY
            for _ in range(4):
                b.H(5, 0)
        else:
            for _ in range(11):
                b.B(0)
            b.RC(2)  # DIMALTD
            b.RC(0)
            b.B(0)
            b.B(0)
            b.RC(1)  # DIMTOLJ
            b.RC(0)
            b.RC(3)  # DIMFIT
            b.B(0)
            b.RC(0)
            b.RC(0)
            b.RC(0)
            b.RC(g("dimtad", 0))
            for v in (2, 0, 4, 4, 2, 2):
                b.BS(v)
            for v in reals1 + reals2:
                b.BD(float(v))
            b.T(post)
            for _ in range(4):
                b.T(b"")
            b.BS(g("dimclrd", 0))
            b.BS(0)
            b.BS(0)
            b.B(0)
            self.record_tail(b, mark, 0xA)
            b.H(5, 0)
            b.H(5, 0x11)
        self.object(handle, b)

    def vx(self, handle, v):
        b, mark = self.record_head(T_VX, handle, v["name"])
        b.B(0)
        b.BS(0)
        b.B(0)
        b.B(v.get("on", True))
        self.record_tail(b, mark, 0xB)
        b.H(5, 0)
        b.H(4, 0)  # the viewport entity
        b.H(4, 0)  # the next header
        self.object(handle, b)

    def block_header(self, handle, name, block, endblk, first, last):
        b, mark = self.record_head(T_BLOCK_HEADER, handle, name)
        b.B(0)
        b.BS(0)
        b.B(0)
        b.B(name.startswith("*") and not name.upper().startswith(("*MODEL", "*PAPER")))
        b.B(0)
        b.B(0)
        b.B(0)
        if self.r2000:
            b.B(0)  # loaded
        b.P3((0.0, 0.0, 0.0))
        b.T(b"")
        if self.r2000:
            b.RC(0)  # no inserts
            b.BS(0)  # description
            b.BS(0)  # preview
        self.record_tail(b, mark, 0x1)
        b.H(5, 0)
        b.H(3, block)
        b.H(4, first)
        b.H(4, last)
        b.H(3, endblk)
        if self.r2000:
            b.H(5, 0)  # layout
        self.object(handle, b)

    def entity(self, handle, e, mode, owner, prev, nxt):
        kind = e["type"]
        otype = {"LINE": T_LINE, "CIRCLE": T_CIRCLE, "ARC": T_ARC, "POINT": T_POINT, "TEXT": T_TEXT,
                 "BLOCK": T_BLOCK, "ENDBLK": T_ENDBLK, "GARBAGE": 499, "ATTRIB": T_ATTRIB, "SEQEND": T_SEQEND,
                 "INSERT": T_INSERT, "VERTEX": T_VERTEX_2D, "POLYLINE": T_POLYLINE_2D, "SPLINE": T_SPLINE,
                 "LWPOLYLINE": T_LWPOLYLINE}[kind]
        subs = []
        if kind in ("INSERT", "POLYLINE"):
            items = e.get("attribs", []) if kind == "INSERT" else e.get("vertices", [])
            subs = [self.new_handle() for _ in items]
            seqend = self.new_handle() if (subs or kind == "POLYLINE") else 0
        b, mark = self.start_entity(otype, handle, e, mode)
        r2 = self.r2000

        def thickness_extrusion():
            if r2:
                b.B(1)
                b.B(1)
            else:
                b.BD(0.0)
                b.P3((0.0, 0.0, 1.0))

        if kind == "LINE":
            s, t = e.get("start", (0, 0, 0)), e.get("end", (1, 1, 0))
            s = [float(x) for x in (list(s) + [0.0])[:3]]
            t = [float(x) for x in (list(t) + [0.0])[:3]]
            if r2:
                zero = s[2] == 0.0 and t[2] == 0.0
                b.B(zero)
                b.RD(s[0])
                b.DD(t[0], s[0])
                b.RD(s[1])
                b.DD(t[1], s[1])
                if not zero:
                    b.RD(s[2])
                    b.DD(t[2], s[2])
            else:
                b.P3(s)
                b.P3(t)
            thickness_extrusion()
        elif kind in ("CIRCLE", "ARC"):
            b.P3([float(x) for x in (list(e.get("center", (0, 0, 0))) + [0.0])[:3]])
            b.BD(float(e.get("radius", 1.0)))
            thickness_extrusion()
            if kind == "ARC":
                b.BD(float(e.get("start_angle", 0.0)))
                b.BD(float(e.get("end_angle", math.pi)))
        elif kind == "POINT":
            b.P3([float(x) for x in (list(e.get("location", (0, 0, 0))) + [0.0])[:3]])
            thickness_extrusion()
            b.BD(0.0)
        elif kind == "TEXT":
            ins = [float(x) for x in e.get("insert", (0, 0))][:2]
            height = float(e.get("height", 2.5))
            rot = float(e.get("rotation", 0.0))
            if r2:
                flags = 0x01 | 0x02 | 0x04 | 0x10 | 0x20 | 0x40 | 0x80 | (0x08 if rot == 0.0 else 0)
                b.RC(flags)
                b.RD(ins[0])
                b.RD(ins[1])
                b.B(1)  # extrusion (0, 0, 1)
                b.B(1)  # thickness 0
                if rot != 0.0:
                    b.RD(rot)
                b.RD(height)
                b.T(self.text(e.get("text", "")))
            else:
                b.BD(0.0)
                b.P2raw(ins)
                b.P2raw(ins)
                b.P3((0.0, 0.0, 1.0))
                b.BD(0.0)
                b.BD(0.0)
                b.BD(rot)
                b.BD(height)
                b.BD(1.0)
                b.T(self.text(e.get("text", "")))
                b.BS(0)
                b.BS(0)
                b.BS(0)
        elif kind == "ATTRIB":
            ins = [float(x) for x in e.get("insert", (0, 0))][:2]
            if r2:
                b.RC(0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | 0x80)
                b.RD(ins[0])
                b.RD(ins[1])
                b.B(1)
                b.B(1)
                b.RD(float(e.get("height", 1.0)))
                b.T(self.text(e.get("text", "")))
            else:
                b.BD(0.0)
                b.P2raw(ins)
                b.P2raw(ins)
                b.P3((0.0, 0.0, 1.0))
                for v in (0.0, 0.0, 0.0, float(e.get("height", 1.0)), 1.0):
                    b.BD(v)
                b.T(self.text(e.get("text", "")))
                b.BS(0)
                b.BS(0)
                b.BS(0)
            b.T(self.text(e.get("tag", "")))
            b.BS(0)
            b.RC(0)
        elif kind == "INSERT":
            b.P3([float(x) for x in (list(e.get("insert", (0, 0, 0))) + [0.0])[:3]])
            if r2:
                b.bits(3, 2)  # scales 1.0
            else:
                b.BD(1.0)
                b.BD(1.0)
                b.BD(1.0)
            b.BD(0.0)
            b.P3((0.0, 0.0, 1.0))
            b.B(1 if subs else 0)
        elif kind == "POLYLINE":
            b.BS(0)
            b.BS(0)
            b.BD(0.0)
            b.BD(0.0)
            if r2:
                b.B(1)
                b.BD(0.0)
                b.B(1)
            else:
                b.BD(0.0)
                b.BD(0.0)
                b.P3((0.0, 0.0, 1.0))
        elif kind == "VERTEX":
            v = [float(x) for x in e["at"]]
            b.RC(0)
            b.P3((v[0], v[1], 0.0))
            width = v[2] if len(v) > 2 else 0.0
            b.BD(width)
            if width >= 0:
                b.BD(width)
            b.BD(0.0)
            b.BD(0.0)
        elif kind == "SPLINE":
            fit = [[float(x) for x in p] for p in e.get("fit", [])]
            b.BL(2)
            b.BL(3)
            b.BD(0.0)
            b.P3((0.0, 0.0, 0.0))
            b.P3((0.0, 0.0, 0.0))
            b.BL(len(fit))
            for p in fit:
                b.P3(p)
        elif kind == "LWPOLYLINE":
            pts = [[float(x) for x in p] for p in e.get("points", [])]
            b.BS(0)
            b.BL(len(pts))
            for i, p in enumerate(pts):
                if r2 and i:
                    b.DD(p[0], pts[i - 1][0])
                    b.DD(p[1], pts[i - 1][1])
                else:
                    b.RD(p[0])
                    b.RD(p[1])
        elif kind == "BLOCK":
            b.T(self.text(e["name"]))
        elif kind == "GARBAGE":
            b.raw(bytes(range(40)))
        self.entity_handles(b, mark, e, mode, owner, prev, nxt)
        if kind in ("TEXT", "ATTRIB"):
            b.H(5, 0x11)  # STANDARD
        if kind == "INSERT":
            b.H(5, self.block_handles.get(e.get("block", ""), 0))
            if subs:
                b.H(4, subs[0])
                b.H(4, subs[-1])
                b.H(3, seqend)
        if kind == "POLYLINE":
            b.H(4, subs[0] if subs else 0)
            b.H(4, subs[-1] if subs else 0)
            b.H(3, seqend)
        self.object(handle, b)
        # The owned objects: linked among themselves, owned by this one.
        for i, h in enumerate(subs):
            item = e["attribs"][i] if kind == "INSERT" else {"at": e["vertices"][i]}
            sub = dict(item, type="ATTRIB" if kind == "INSERT" else "VERTEX", layer=e.get("layer", "0"))
            self.entity(h, sub, 0, handle, subs[i - 1] if i else 0, subs[i + 1] if i + 1 < len(subs) else 0)
        if kind in ("INSERT", "POLYLINE") and seqend:
            self.entity(seqend, {"type": "SEQEND", "layer": e.get("layer", "0")}, 0, handle, 0, 0)

    def chain(self, entities, mode, owner, mutate):
        """Writes the entities of one block; (first, last) for its header."""
        handles = [self.new_handle() for _ in entities]
        for i, (h, e) in enumerate(zip(handles, entities)):
            prev = handles[i - 1] if i else 0
            nxt = handles[i + 1] if i + 1 < len(handles) else 0
            if nxt == 0 and "last_points_to_itself" in mutate:
                nxt = h
            if nxt == 0 and "cycle" in mutate and len(handles) > 1:
                nxt = handles[0]
            self.entity(h, e, mode, owner, prev, nxt)
        if not handles:
            return 0, 0
        last = handles[-1]
        if "last_points_to_itself" in mutate or "cycle" in mutate:
            last = 0x7FFF  # names nothing of the chain
        return handles[0], last

    def header_section(self):
        d = self.desc
        b = Bits()
        r2 = self.r2000
        b.BD(412148564080.0)
        b.BD(1.0)
        b.BD(1.0)
        b.BD(1.0)
        for _ in range(4):
            b.T(b"")
        b.BL(24)
        b.BL(0)
        if not r2:
            b.BS(0)
        b.H(5, 0)  # VPENTHDR
        nbits = 20 if r2 else 26
        for i in range(nbits):
            b.B(1 if i in (4, 5) else 0)  # REGENMODE, FILLMODE
        shorts = [0, d.get("treedepth", 3020)] if r2 else [0, 2, d.get("treedepth", 3020)]
        rest = 25 if r2 else 28
        for v in shorts:
            b.BS(v)
        for i in range(rest):
            b.BS(4 if i == 1 else 0)  # LUPREC 4
        for i in range(21):
            b.BD(1.0 if i == 0 else 0.0)  # LTSCALE 1
        b.T(b"acad")
        ms = d.get("create_ms", 0)
        b.BL(2451545)
        b.BL(ms)
        b.BL(2451545)
        b.BL(0)
        b.BL(0)
        b.BL(0)
        b.BL(0)
        b.BL(0)
        b.BS(256)  # CECOLOR
        b.H(0, self.next_handle)  # HANDSEED
        b.H(5, self.layer_handles["0"])
        b.H(5, 0x11)
        b.H(5, 0x15)
        b.H(5, 0)  # DIMSTYLE
        b.H(5, 0)  # CMLSTYLE
        if r2:
            b.BD(float(d.get("psvpscale", 0.0)))  # PSVPSCALE
        # Paper space, then model space: insertion base, extents, limits,
        # elevation, UCS.
        for ucs in ("pucsname", "ucsname"):
            b.P3([float(x) for x in d.get("pinsbase", (0, 0, 0))] if ucs == "pucsname" else (0.0, 0.0, 0.0))
            for _ in range(2):
                b.P3((0.0, 0.0, 0.0))
            b.P2raw((0.0, 0.0))
            b.P2raw((12.0, 9.0))
            b.BD(0.0)
            b.P3((0.0, 0.0, 0.0))
            b.P3((1.0, 0.0, 0.0))
            b.P3((0.0, 1.0, 0.0))
            b.H(5, self.ucs_handles.get(d.get(ucs), 0))
            if r2:
                b.H(5, 0)
                b.BS(0)
                b.H(5, 0)
                for _ in range(6):
                    b.P3((0.0, 0.0, 0.0))
        if r2:
            b.T(b"")
            b.T(b"")
            for v in (1.0, 0.18, 0.0625, 0.38, 0.18, 0.0, 0.0, 0.0, 0.0):
                b.BD(v)
            for _ in range(6):
                b.B(0)
            b.BS(0)
            b.BS(0)
            b.BS(0)
            for v in (0.18, 0.09, 0.0, 25.4, 1.0, 0.0, 1.0, 0.09, 0.0):
                b.BD(v)
            b.B(0)
            b.BS(2)
            b.B(0)
            b.B(0)
            b.B(0)
            b.B(0)
            b.BS(0)
            b.BS(0)
            b.BS(0)
            for v in (0, 4, 4, 2, 2, 0, 0, 2, 46, 0, 0):
                b.BS(v)
            b.B(0)
            b.B(0)
            for _ in range(4):
                b.BS(0)
            b.B(0)
            b.BS(3)
            for _ in range(5):
                b.H(5, 0)
            b.BS(-2)
            b.BS(-2)
        else:
            for _ in range(11):
                b.B(0)
            b.RC(2)
            b.RC(0)
            b.B(0)
            b.B(0)
            b.RC(0)
            b.RC(0)
            b.RC(3)
            b.B(0)
            b.RC(0)
            b.RC(0)
            b.RC(0)
            b.RC(0)
            for v in (2, 0, 4, 4, 2, 2):
                b.BS(v)
            b.H(5, 0x11)
            for v in (1.0, 0.18, 0.0625, 0.38, 0.18, 0.0, 0.0, 0.0, 0.0, 0.18, 0.09, 0.0, 25.4, 1.0, 0.0, 1.0, 0.09):
                b.BD(v)
            for _ in range(5):
                b.T(b"")
            b.BS(0)
            b.BS(0)
            b.BS(0)
        for h in (0x1, 0x2, 0x3, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA, 0xB, 0xC, 0xD, 0xE):
            b.H(3, h)
        if r2:
            b.BS(1)  # TSTACKALIGN
            b.BS(70)  # TSTACKSIZE
            b.T(b"")  # HYPERLINKBASE
            b.T(b"")  # STYLESHEET
            b.H(5, 0)
            b.H(5, 0)
            b.H(5, 0)
            flags = 29 | (0x200 if d.get("flags_bit9", True) else 0)
            if d.get("flags_short"):
                b.BL(flags & 0xFF)  # a shorter form of the BLONG
            else:
                b.bits(0, 2)  # the flags long in its four-byte form, as AutoCAD writes it
                b.RL(flags)
            b.BS(0)  # INSUNITS
            b.BS(0)  # CEPSNTYPE
            b.T(b"{00000000-0000-0000-0000-000000000000}")
            b.T(b"{00000000-0000-0000-0000-000000000000}")
        b.H(5, self.paper)
        b.H(5, self.model)
        b.H(5, 0x15)
        b.H(5, 0x14)
        b.H(5, 0x16)
        if not self.r13:
            for _ in range(4):
                b.BS(0)  # R14 and later: four shorts nothing reads
        data = b.data()
        body = struct.pack("<I", len(data)) + data
        return HEADER_START + body + struct.pack("<H", crc16(body, 0xC0C1)) + HEADER_END

    def classes_section(self):
        b = Bits()
        # A drawing that names no classes still gets the one every drawing
        # of these releases has: libdxfrw (LibreCAD) refuses an empty list.
        for c in self.desc.get("classes", DEFAULT_CLASSES):
            b.BS(c["number"])
            b.BS(0)
            b.T(c.get("app", "ObjectDBX Classes").encode())
            b.T(c["cpp"].encode())
            b.T(c["dxf"].encode())
            b.B(0)
            b.BS(0x1F2 if c.get("entity", True) else 0x1F3)
        data = b.data()
        body = struct.pack("<I", len(data)) + data
        return CLASSES_START + body + struct.pack("<H", crc16(body, 0xC0C1)) + CLASSES_END

    def build(self):
        d = self.desc
        mutate = d.get("mutate", [])
        layers = list(d.get("layers", []))
        entities = list(d.get("entities", []))
        gen = d.get("generate")
        if gen:
            k = max(1, gen.get("layers", 1))
            for i in range(k):
                layers.append({"name": "L%d" % i, "color": 1 + i % 255, "lw": i % 24})
            for i in range(gen.get("lines", 0)):
                entities.append({"type": "LINE", "layer": "L%d" % (i % k), "start": (i, 0.5 * i, 0),
                                 "end": (i + 1.25, 2 * i, 0), "lwbyte": 5 if i % 3 == 0 else 29})
            for i in range(gen.get("circles", 0)):
                entities.append({"type": "CIRCLE", "layer": "L%d" % (i % k), "center": (i, -i, 0), "radius": 1 + i})
        if not any(l["name"] == "0" for l in layers):
            layers.insert(0, {"name": "0", "color": 7})
        self.layers = layers
        self.entities = entities
        if "garbage_entity" in mutate and entities:
            entities.insert(1, {"type": "GARBAGE"})
        self.layer_handles = {l["name"]: 0x30 + i for i, l in enumerate(layers)}
        self.ltype_handles = {"BYBLOCK": 0x14, "BYLAYER": 0x15, "CONTINUOUS": 0x16}
        self.ucs_handles = {u["name"]: 0x24 + i for i, u in enumerate(d.get("ucs", [])[:8])}
        self.model, self.paper = 0x1F, 0x1B
        self.next_handle = max(0x100, 0x30 + len(layers) + 1)
        # Tables.
        self.control(T_LAYER_CONTROL, 0x2, [self.layer_handles[l["name"]] for l in layers])
        for l in layers:
            self.layer(self.layer_handles[l["name"]], l)
        self.control(T_STYLE_CONTROL, 0x3, [0x11])
        self.style(0x11, "STANDARD")
        self.control(T_LTYPE_CONTROL, 0x5, [0x16], extra=(0x15, 0x14))
        self.ltype(0x14, "BYBLOCK")
        self.ltype(0x15, "BYLAYER")
        self.ltype(0x16, "CONTINUOUS", "Solid line")
        self.control(T_APPID_CONTROL, 0x9, [0x12])
        self.appid(0x12, "ACAD")
        # Every control object is written, empty where the drawing has no
        # records: libdxfrw (LibreCAD) refuses a file that lacks one.
        if "vport" in d:
            self.control(T_VPORT_CONTROL, 0x8, [0x13])
            self.vport(0x13, d["vport"])
        else:
            self.control(T_VPORT_CONTROL, 0x8, [])
        self.control(T_UCS_CONTROL, 0x7, [self.ucs_handles[u["name"]] for u in d.get("ucs", [])])
        for u in d.get("ucs", []):
            self.ucs(self.ucs_handles[u["name"]], u)
        for key, control, otype, make in (("views", 0x6, T_VIEW_CONTROL, self.view),
                                          ("dimstyles", 0xA, T_DIMSTYLE_CONTROL, self.dimstyle),
                                          ("vx", 0xB, T_VX_CONTROL, self.vx)):
            handles = [self.new_handle() for _ in d.get(key, [])]
            self.control(otype, control, handles)
            for h, item in zip(handles, d.get(key, [])):
                make(h, item)
        # Blocks: each with its BLOCK, chain and ENDBLK.
        user = []
        blocks = list(d.get("blocks", [])) + [{"name": "*D%d" % (i + 1)} for i in range(d.get("dim_blocks", 0))]
        self.block_handles = {}
        for blk in blocks:
            h = self.new_handle()
            self.block_handles[blk["name"]] = h
            begin, end = self.new_handle(), self.new_handle()
            self.entity(begin, {"type": "BLOCK", "name": blk["name"]}, 0, h, 0, 0)
            self.entity(end, {"type": "ENDBLK"}, 0, h, 0, 0)
            first, last = self.chain(blk.get("entities", []), 0, h, [])
            self.block_header(h, blk["name"], begin, end, first, last)
            user.append(h)
        for handle, name, mode, ents in ((self.model, "*Model_Space", 2, entities),
                                         (self.paper, "*Paper_Space", 1, [])):
            begin, end = handle + 1, handle + 2
            self.entity(begin, {"type": "BLOCK", "name": name}, mode, handle, 0, 0)
            self.entity(end, {"type": "ENDBLK"}, mode, handle, 0, 0)
            first, last = self.chain(ents, mode, handle, mutate if mode == 2 else [])
            self.block_header(handle, name, begin, end, first, last)
        self.control(T_BLOCK_CONTROL, 0x1, user, extra=(self.model, self.paper))
        dropped = set()
        if "model_not_in_map" in mutate:
            dropped.add(self.model)
        if "first_block_not_in_map" in mutate and user:
            dropped.add(user[0])
        return dropped

    def write(self):
        dropped = self.build()
        v = self.sig.upper()
        count = 6 if v == "AC1015" else 4 if v == "AC1012" else 5
        head_size = 25 + 9 * count + 2 + 16
        header = self.header_section()
        classes = self.classes_section()
        body = bytearray()
        pos = head_size
        header_at = pos
        body += header
        classes_at = header_at + len(header)
        body += classes
        offsets = {}
        order = sorted(self.objects)
        if "shuffle" in self.desc:
            import random
            random.Random(self.desc["shuffle"]).shuffle(order)
        for h in order:
            offsets[h] = head_size + len(body)
            body += self.objects[h]
        # The object map: sections of at most 2032 bytes of pairs.
        pairs = [(h, offsets[h]) for h in sorted(offsets) if h not in dropped]
        mapdata = bytearray()
        i = 0
        while i < len(pairs):
            sec = bytearray()
            last_h, last_o = 0, 0
            while i < len(pairs) and len(sec) < 2032 - 10:
                h, o = pairs[i]
                sec += modular_char_u(h - last_h) + modular_char(o - last_o)
                last_h, last_o = h, o
                i += 1
            size = struct.pack(">H", len(sec) + 2)
            mapdata += size + sec + struct.pack(">H", crc16(size + sec, 0xC0C1))
        size = struct.pack(">H", 2)
        mapdata += size + struct.pack(">H", crc16(size, 0xC0C1))
        map_at = head_size + len(body)
        body += mapdata
        extra = []
        for n, length in ((3, 53), (4, 4), (5, 123))[: count - 3]:
            extra.append((n, head_size + len(body), length))
            body += bytes(length)
        # The file header and its locators.
        fh = bytearray(self.sig.encode()[:6])
        fh += bytes([0, 0, 0, 0, 0, 15 if self.r2000 else 0, 1])
        fh += struct.pack("<I", 0)  # no preview
        fh += struct.pack("<h", 0)
        fh += struct.pack("<h", self.desc.get("codepage", 30))
        fh += struct.pack("<I", count)
        locs = [(0, header_at, len(header)), (1, classes_at, len(classes)), (2, map_at, len(mapdata))] + extra
        for n, seeker, size in locs:
            fh += struct.pack("<BII", n, seeker, size)
        fh += struct.pack("<H", crc16(bytes(fh), 0) ^ FILE_HEADER_MAGIC[count])
        fh += FILE_HEADER_END
        assert len(fh) == head_size
        return bytes(fh) + bytes(body)

    def write_dxf(self, path):
        import ezdxf
        version = {"AC1012": "R2000", "AC1014": "R2000", "AC1015": "R2000"}[self.sig.upper()]
        doc = ezdxf.new(version)
        if self.desc.get("codepage", 30) == 38:
            doc.header["$DWGCODEPAGE"] = "ANSI_932"
            doc.encoding = "cp932"
        for l in self.layers:
            if l["name"] == "0":
                layer = doc.layers.get("0")
                layer.dxf.color = l.get("color", 7)
            else:
                layer = doc.layers.add(l["name"], color=l.get("color", 7))
            if l.get("off"):
                layer.off()

        def add(space, e):
            attribs = {"layer": e.get("layer", "0"), "color": e.get("color", 256), "linetype": e.get("ltype", "BYLAYER")}
            kind = e["type"]
            if kind == "LINE":
                space.add_line(e.get("start", (0, 0, 0)), e.get("end", (1, 1, 0)), dxfattribs=attribs)
            elif kind == "CIRCLE":
                space.add_circle(e.get("center", (0, 0, 0)), e.get("radius", 1.0), dxfattribs=attribs)
            elif kind == "ARC":
                space.add_arc(e.get("center", (0, 0, 0)), e.get("radius", 1.0),
                              math.degrees(e.get("start_angle", 0.0)), math.degrees(e.get("end_angle", math.pi)),
                              dxfattribs=attribs)
            elif kind == "POINT":
                space.add_point(e.get("location", (0, 0, 0)), dxfattribs=attribs)
            elif kind == "TEXT":
                attribs.update(insert=e.get("insert", (0, 0)), height=e.get("height", 2.5),
                               rotation=math.degrees(e.get("rotation", 0.0)))
                space.add_text(e.get("text", ""), dxfattribs=attribs)

        for v in self.desc.get("views", []):
            doc.views.new(v["name"], dxfattribs={"center": v.get("center", (5.0, 5.0)),
                                                  "height": v.get("height", 10.0), "width": v.get("width", 15.0),
                                                  "view_twist": math.degrees(v.get("twist", 0.0))})
        for ds in self.desc.get("dimstyles", []):
            if ds["name"].upper() == "STANDARD":
                style = doc.dimstyles.get("Standard")
            else:
                style = doc.dimstyles.new(ds["name"])
            # The values the DWG holds, the writer's defaults where not given.
            for k, v in (("dimasz", 0.18), ("dimtxt", 0.18), ("dimscale", 1.0), ("dimgap", 0.09), ("dimtad", 0),
                         ("dimclrd", 0), ("dimpost", "")):
                style.dxf.set(k, ds.get(k, v))
        for e in self.entities:
            add(doc.modelspace(), e)
        for blk in self.desc.get("blocks", []):
            b = doc.blocks.new(blk["name"])
            for e in blk.get("entities", []):
                add(b, e)
        doc.saveas(path)


def main(argv):
    if len(argv) >= 3 and argv[1] == "--json":
        desc = json.loads(argv[2])
        rest = argv[3:]
    else:
        with open(argv[1], encoding="utf-8") as f:
            desc = json.load(f)
        rest = argv[2:]
    w = Writer(desc)
    data = w.write()
    with open(rest[0], "wb") as f:
        f.write(data)
    if len(rest) > 1:
        w.write_dxf(rest[1])


if __name__ == "__main__":
    main(sys.argv)
