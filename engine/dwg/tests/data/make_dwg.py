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


# --- release 12 ("AC1009"): byte-aligned records --------------------------
#
# The file as other programs write it: the 1727-byte header block (the
# sections' and tables' places, a few variables, its CRC), the entities, the
# ten tables, the block definitions and the empty extras, each section
# between its marks, then the trailer with the locator block 150 bytes
# before the end. Every entity and table record ends with its CRC.
#
# R12 description (version "AC1009"), every key may be left out:
#   layers, entities, blocks as above, with the kinds LINE, 3DLINE, POINT,
#   CIRCLE, ARC, TEXT ("rotation", "width"), TRACE and SOLID ("corners"
#   [[x, y] * 4]), 3DFACE ("corners" [[x, y, z] * 4], "invisible"), INSERT ("block",
#   "insert", "scale" [x, y, z], "attribs" [{"tag", "text"}]), POLYLINE
#   ("vertices" [[x, y] or [x, y, z]...], "flags" (8: 3-D)), DIMENSION
#   ("dimtype", "points" {"10", "13", "14"} each [x, y, z]; no twin); each
#   entity also takes "elevation", "thickness", "flat" (a LINE's or POINT's
#   two-coordinate form), "paper" (a paper-space word), "ltype" (a name of
#   "ltypes", "BYLAYER", "BYBLOCK")
#   ltypes      [{"name", "dashes": [...]}] (more than 12 dashes: the count
#               says more than the twelve places of the entry hold)
#   styles      [{"name", "font", "bigfont"}]; "STANDARD" comes first anyway
#   codepage    the header's code-page number (38, ANSI_932, unless given)
#   blocks      also take "erased": an entry flagged 0x80 (no definition)
#   jump        {"after": i, "high": bool}: a jump record after entity i to
#               the rest, placed after a gap; high: bit 31 and the low word
#               from the jump base
#   erased_after i: a record of type bit 7 after entity i
#   mutate      "jump_back" (the jump leads to itself), "short_record" (the
#               first entity's length 4)
R12_TYPES = {"LINE": 1, "POINT": 2, "CIRCLE": 3, "TEXT": 7, "ARC": 8, "TRACE": 9, "SOLID": 11, "INSERT": 14,
             "ATTRIB": 16, "SEQEND": 17, "POLYLINE": 19, "VERTEX": 20, "3DLINE": 21, "3DFACE": 22, "DIMENSION": 23}


# The sixteen-byte marks that open the sections of an R12 file, in file
# order: entities (right after the header block), the ten tables (BLOCK
# LAYER STYLE LTYPE VIEW UCS VPORT APPID DIMSTYLE VX), blocks, extras,
# trailer. Each section closes with the complement of its opening mark.
R12_MARKS = [bytes.fromhex(h) for h in (
    "c46e6854f86e3330633ec1852adc9401", "dbefb3f0c73e6da6c9b6245c4c6f32cb", "0ec4646fbb1dd38b0049c2ef18ea6ffb",
    "e23ec182439f617750abc76696000618", "ac901aca1cbd951516164c14ce1888af", "c13caa5668f4b41e4b74f408424dbfa5",
    "604afa3d8490cc5befe7d6a57f1e61cd", "f6ed44612adce47b4eb92bbb6660638d", "e125c25036686c0c3bd35d56c1791c3a",
    "b4183e42c99fffe5b6e2cbb375c3c3b0", "e0ca367ccee7586f2b7d745505f1447f", "722b7dec3e8c886c7a720afdc86c8426",
    "d5f9d3bb0aa969a6cd1c87c7ee804b17", "298dd149a9731fea99de32f94d0ae019")]


def r12_section(i, data):
    """Section i of R12_MARKS: its opening mark, its bytes, its closing mark."""
    return R12_MARKS[i] + data + bytes(255 - b for b in R12_MARKS[i])


# Each table's record size (its CRC included), the place of its entry in the
# header block and its number in the trailer's locator.
R12_TABLE_SIZES = [45, 41, 198, 191, 153, 109, 253, 37, 324, 43]
R12_TABLE_ENTRIES = [44, 54, 64, 74, 84, 1007, 1280, 1298, 1314, 1695]
R12_TABLE_NUMBERS = [1, 2, 3, 5, 6, 7, 8, 9, 10, 11]


def r12_crc(record):
    """The record with the CRC of all its bytes but the last two in those two."""
    record = bytearray(record)
    struct.pack_into("<H", record, len(record) - 2, crc16(record[:-2], 0xC0C1))
    return bytes(record)


def r12_text(t):
    b = t.encode("cp932")
    return struct.pack("<h", len(b)) + b


def r12_fixed(t, width):
    b = t.encode("cp932")[: width - 1]
    return b + bytes(width - len(b))


class Writer12:
    def __init__(self, desc):
        desc = self.generated(desc)
        self.desc = desc
        self.layers = [{"name": "0", "color": 7}] + [l for l in desc.get("layers", []) if l["name"] != "0"]
        self.ltypes = [{"name": "CONTINUOUS", "dashes": []}] + desc.get("ltypes", [])
        self.styles = [{"name": "STANDARD", "font": "txt"}] + [s for s in desc.get("styles", [])
                                                               if s["name"].upper() != "STANDARD"]
        self.blocks = desc.get("blocks", [])
        self.block_index = {b["name"]: i for i, b in enumerate(self.blocks)}

    @staticmethod
    def generated(desc):
        """"generate" {"lines", "circles", "layers", "blocks"}: that many
        LINEs and CIRCLEs on layers "L0".., and blocks "B0".. of a LINE and
        a CIRCLE each with an INSERT of each among the entities."""
        g = desc.get("generate")
        if not g:
            return desc
        desc = dict(desc)
        k = max(1, g.get("layers", 1))
        desc["layers"] = list(desc.get("layers", [])) + [{"name": "L%d" % i, "color": 1 + i % 7} for i in range(k)]
        ents = list(desc.get("entities", []))
        for i in range(g.get("lines", 0)):
            ents.append({"type": "LINE", "layer": "L%d" % (i % k), "start": [i, 0, 0], "end": [i, 1, 0]})
        for i in range(g.get("circles", 0)):
            ents.append({"type": "CIRCLE", "layer": "L%d" % (i % k), "center": [i, 5], "radius": 1 + i % 3})
        blocks = list(desc.get("blocks", []))
        for i in range(g.get("blocks", 0)):
            blocks.append({"name": "B%d" % i, "entities": [{"type": "LINE", "start": [0, 0, 0], "end": [1, 0, 0]},
                                                           {"type": "CIRCLE", "radius": 0.5}]})
            ents.append({"type": "INSERT", "block": "B%d" % i, "insert": [i, 10]})
        desc["entities"], desc["blocks"] = ents, blocks
        return desc

    def layer(self, name):
        if not hasattr(self, "_layer_index"):
            self._layer_index = {l["name"].upper(): i for i, l in enumerate(self.layers)}
        i = self._layer_index.get(name.upper())
        if i is not None:
            return i
        for i, l in enumerate(self.layers):
            if l["name"].upper() == name.upper():
                return i
        raise ValueError("no layer " + name)

    def record(self, kind, e, body, opt1=0, opt2=0, flags=0):
        """One record: the head the entity's keys ask for, then its body."""
        extra = b""
        head = b""
        if "color" in e and e["color"] != 256:
            flags |= 0x01
            head += struct.pack("<B", e["color"])
        lt = e.get("ltype")
        if lt:
            flags |= 0x02
            idx = {"BYLAYER": 32767, "BYBLOCK": 32766}.get(lt.upper())
            if idx is None:
                idx = [x["name"].upper() for x in self.ltypes].index(lt.upper())
            head += struct.pack("<h", idx)
        if kind in ("LINE", "POINT", "3DLINE", "3DFACE"):
            if e.get("flat"):
                flags |= 0x04
        elif "elevation" in e:
            flags |= 0x04
            head += struct.pack("<d", e["elevation"])
        if "thickness" in e:
            flags |= 0x08
            head += struct.pack("<d", e["thickness"])
        if e.get("paper"):
            flags |= 0x40
            extra = b"\x04"
            head += struct.pack("<h", 1)
        rest = extra + head + body
        length = 8 + len(rest) + 2
        if e.get("short"):
            length = 4
        return r12_crc(struct.pack("<BBhhBB", R12_TYPES[kind], flags, length, self.layer(e.get("layer", "0")), opt1,
                                   opt2) + rest + b"\0\0")

    def point(self, kind, e, p):
        if kind in ("LINE", "POINT", "3DLINE", "3DFACE") and not e.get("flat"):
            return struct.pack("<3d", *(list(p) + [0.0] * 3)[:3])
        return struct.pack("<2d", *list(p)[:2])

    def entity(self, e):
        k = e["type"]
        if k in ("LINE", "3DLINE"):
            return self.record(k, e, self.point(k, e, e.get("start", (0, 0, 0))) + self.point(k, e, e.get("end", (1, 1, 0))))
        if k == "POINT":
            return self.record(k, e, self.point(k, e, e.get("location", (0, 0, 0))))
        if k == "CIRCLE":
            return self.record(k, e, struct.pack("<3d", *e.get("center", (0, 0))[:2], e.get("radius", 1.0)))
        if k == "ARC":
            return self.record(k, e, struct.pack("<5d", *e.get("center", (0, 0))[:2], e.get("radius", 1.0),
                                                 e.get("start_angle", 0.0), e.get("end_angle", math.pi)))
        if k == "TEXT":
            body = struct.pack("<3d", *e.get("insert", (0, 0))[:2], e.get("height", 2.5)) + r12_text(e.get("text", ""))
            opt1 = 0
            if e.get("rotation"):
                opt1 |= 1
                body += struct.pack("<d", e["rotation"])
            if "width" in e:
                opt1 |= 2
                body += struct.pack("<d", e["width"])
            return self.record(k, e, body, opt1)
        if k in ("TRACE", "SOLID"):
            return self.record(k, e, b"".join(struct.pack("<2d", *c[:2]) for c in e["corners"]))
        if k == "3DFACE":
            body = b"".join(self.point(k, e, c) for c in e["corners"])
            if "invisible" in e:  # the invisible edges' 16-bit word under option 1
                return self.record(k, e, body + struct.pack("<H", e["invisible"]), 1)
            return self.record(k, e, body)
        if k == "INSERT":
            body = struct.pack("<h2d", self.block_index[e["block"]], *e.get("insert", (0, 0))[:2])
            opt1 = 0
            sc = e.get("scale")
            if sc:
                opt1 |= 1 | 2 | 8
                body += struct.pack("<2d", sc[0], sc[1])
            if sc:
                body += struct.pack("<d", sc[2])
            attribs = e.get("attribs", [])
            out = self.record(k, e, body, opt1, 0, 0x80 if attribs else 0)
            for a in attribs:
                ab = struct.pack("<3d", *a.get("insert", (0, 0))[:2], a.get("height", 2.5))
                ab += r12_text(a.get("text", "")) + r12_text(a["tag"]) + b"\x00"
                out += self.record("ATTRIB", {"layer": e.get("layer", "0")}, ab)
            if attribs:
                out += self.record("SEQEND", {"layer": e.get("layer", "0")}, b"")
            return out
        if k == "POLYLINE":
            flags = e.get("flags", 0)
            out = self.record(k, e, struct.pack("<B", flags), 1)
            for v in e["vertices"]:
                if flags & 8:
                    body = struct.pack("<2dB", v[0], v[1], 32)
                    out += self.record("VERTEX", {"layer": e.get("layer", "0"), "elevation": v[2]}, body, 8)
                elif len(v) > 2:
                    out += self.record("VERTEX", {"layer": e.get("layer", "0")}, struct.pack("<3d", v[0], v[1], v[2]), 4)
                else:
                    out += self.record("VERTEX", {"layer": e.get("layer", "0")}, struct.pack("<2d", v[0], v[1]))
            return out + self.record("SEQEND", {"layer": e.get("layer", "0")}, b"")
        if k == "DIMENSION":
            pts = e.get("points", {})
            body = struct.pack("<h3d2d", -1, *pts.get("10", (0, 0, 0)), 5.0, 5.0)
            body += struct.pack("<B", e.get("dimtype", 0))
            body += struct.pack("<3d", *pts.get("13", (0, 0, 0))) + struct.pack("<3d", *pts.get("14", (0, 0, 0)))
            return self.record(k, e, body, 2 | 8 | 16)
        raise ValueError("no R12 kind " + k)

    def write(self):
        d = self.desc
        mut = d.get("mutate", [])
        head_size = 0x6CF
        ents = d.get("entities", [])
        if "short_record" in mut and ents:
            ents = [dict(ents[0], short=True)] + ents[1:]
        jump = d.get("jump")
        section = bytearray()
        rest_at = None
        jumps = []
        for i, e in enumerate(ents):
            section += self.entity(e)
            if d.get("erased_after") == i:
                section += r12_crc(struct.pack("<BBhhBB", 0x80 | 1, 0, 8 + 48 + 2, 0, 0, 0) + bytes(50))
            if jump and jump["after"] == i:
                jumps.append(len(section))
                section += bytes(10)  # the jump record, filled below
                section += b"\xEE" * 40  # a gap the jump passes over
                rest_at = len(section)
        jump_base = 0
        if jump and jump.get("high"):
            jump_base = head_size + (jumps[0] if "jump_back" in mut else rest_at) - 16
        for at in jumps:
            target = head_size + rest_at
            if "jump_back" in mut:
                target = head_size + at
            if jump.get("high"):
                target = 0x80000000 | (target - jump_base)
            section[at:at + 10] = r12_crc(struct.pack("<BBhL", 18, 0, 10, target) + b"\0\0")
        body = bytes(section)
        ent_end = head_size + len(body)
        # Block definitions: BLOCK, entities, ENDBLK.
        defs = bytearray()
        offsets = []
        for b in self.blocks:
            if b.get("erased"):
                offsets.append(0)
                continue
            offsets.append(len(defs))
            defs += r12_crc(struct.pack("<BBhhBB2d", 12, 0, 8 + 16 + 2, 0, 0, 0, *b.get("base", (0, 0))[:2]) + b"\0\0")
            for e in b.get("entities", []):
                defs += self.entity(e)
            defs += r12_crc(struct.pack("<BBhhBB", 13, 0, 10, 0, 0, 0) + b"\0\0")
        # Tables, each record at its fixed size, its CRC in its last two bytes.
        ltype_index = {l["name"].upper(): i for i, l in enumerate(self.ltypes)}
        block_entries = [struct.pack("<B", 0x80 if b.get("erased") else 0) + r12_fixed(b["name"], 32) + b"\0\0" +
                         struct.pack("<L", off | 0x40000000) + bytes(6) for b, off in zip(self.blocks, offsets)]
        layer_entries = [struct.pack("<B", 0) + r12_fixed(l["name"], 32) + b"\0\0" +
                         struct.pack("<hhh", -l.get("color", 7) if l.get("off") else l.get("color", 7),
                                     ltype_index.get(l.get("ltype", "CONTINUOUS").upper(), 0), 0)
                         for l in self.layers]
        style_entries = []
        for s in self.styles:
            fonts = r12_fixed(s.get("font", "txt"), 64) + r12_fixed(s.get("bigfont", ""), 64)
            style_entries.append(struct.pack("<B", 0) + r12_fixed(s["name"], 32) + b"\0\0" +
                                 struct.pack("<3dBd", 0.0, 1.0, 0.0, 0, 0.2) + fonts + b"\0\0")
        ltype_entries = []
        for l in self.ltypes:
            dashes = l.get("dashes", [])
            area = b"".join(struct.pack("<d", x) for x in dashes)
            area = area[:96] + bytes(max(0, 96 - len(area)))
            ltype_entries.append(struct.pack("<B", 0) + r12_fixed(l["name"], 32) + b"\0\0" +
                                 r12_fixed(l.get("description", ""), 48) +
                                 struct.pack("<BBd", 65, len(dashes), sum(abs(x) for x in dashes)) + area[:96] +
                                 b"\0\0")
        vport = struct.pack("<B", 0) + r12_fixed("*ACTIVE", 32) + b"\0\0" + struct.pack(
            "<4d3d3d2d2d4d8h5d2d", 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 10, 5, 5, 1.5, 50, 0, 0,
            0, 100, 1, 3, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1) + b"\0\0"
        appid = struct.pack("<B", 0) + r12_fixed("ACAD", 32) + b"\0\0" + b"\0\0"
        dimstyle = struct.pack("<B", 0) + r12_fixed("STANDARD", 32) + b"\0\0" + struct.pack(
            "<15d", 1, 0.18, 0.0625, 0.38, 0.18, 0, 0, 0, 0, 0.18, 0.09, 0, 25.4, 1, 0) + bytes(8) + bytes(6) + \
            bytes(16) + bytes(16) + bytes(33 * 3) + bytes(6) + bytes(16) + bytes(2)
        kinds = [block_entries, layer_entries, style_entries, ltype_entries, [], [], [vport], [appid], [dimstyle], []]
        # The sections in file order, each between its marks: entities,
        # the ten tables, the block definitions, the (empty) extras.
        tables = bytearray()
        descs = []
        for i, entries in enumerate(kinds):
            assert all(len(t) == R12_TABLE_SIZES[i] for t in entries), i
            descs.append((len(entries), ent_end + 16 + len(tables) + 16))
            tables += r12_section(1 + i, b"".join(r12_crc(t) for t in entries))
        block_start = ent_end + 16 + len(tables) + 16
        extras = block_start + len(defs) + 32
        trailer_at = extras + 32
        if not jump or not jump.get("high"):
            jump_base = extras
        header = bytearray(head_size - 16)
        header[0:6] = b"AC1009"
        struct.pack_into("<6L", header, 0x14, head_size, ent_end, block_start, len(defs) & 0xFFFFFF | 0x40000000,
                         jump_base, 0x80000000)
        for i, (n, t) in enumerate(descs):
            struct.pack_into("<hlL", header, R12_TABLE_ENTRIES[i], R12_TABLE_SIZES[i], n, t)
        struct.pack_into("<d", header, 0x132, 1.0)  # LTSCALE
        struct.pack_into("<d", header, 0x13A, 0.2)  # TEXTSIZE
        struct.pack_into("<h", header, 0x3F9, self.desc.get("codepage", 38))  # the code page
        # The trailer: its two words, the locator block (the sections' and
        # tables' places again), its own place less 16 and its CRC.
        locator = bytearray(128)
        struct.pack_into("<4L", locator, 0, head_size, ent_end, block_start, jump_base)
        struct.pack_into("<h", locator, 26, len(descs))
        for i, (n, t) in enumerate(descs):
            struct.pack_into("<hhhL", locator, 28 + 10 * i, R12_TABLE_NUMBERS[i], R12_TABLE_SIZES[i], n, t)
        trailer = r12_crc(struct.pack("<hh", 16, 138) + locator + struct.pack("<L", trailer_at - 16) + b"\0\0")
        out = r12_crc(header) + r12_section(0, body) + bytes(tables) + r12_section(11, bytes(defs)) + \
            r12_section(12, b"") + r12_section(13, trailer)
        assert len(out) == trailer_at + len(trailer) + 16
        return out

    def write_dxf(self, path):
        import ezdxf
        doc = ezdxf.new("R12")
        if self.desc.get("codepage", 38) == 38:
            # The DWG's texts are Shift-JIS bytes.
            doc.header["$DWGCODEPAGE"] = "ANSI_932"
            doc.encoding = "cp932"
        for l in self.ltypes[1:]:
            doc.linetypes.add(l["name"], pattern=[sum(abs(x) for x in l.get("dashes", []))] + l.get("dashes", []))
        for l in self.layers:
            if l["name"] != "0":
                doc.layers.add(l["name"], color=l.get("color", 7), linetype=l.get("ltype", "CONTINUOUS"))
        for s in self.styles[1:]:
            doc.styles.add(s["name"], font=s.get("font", "txt"))

        def add(space, e):
            a = {"layer": e.get("layer", "0"), "color": e.get("color", 256), "linetype": e.get("ltype", "BYLAYER")}
            if e.get("paper"):
                space = doc.layout()
            z = e.get("elevation", 0.0)
            k = e["type"]
            if "thickness" in e:
                a["thickness"] = e["thickness"]
            if k in ("LINE", "3DLINE"):
                fl = e.get("flat")
                pt = lambda p: (p[0], p[1], 0.0) if fl else tuple((list(p) + [0, 0, 0])[:3])
                space.add_line(pt(e.get("start", (0, 0, 0))), pt(e.get("end", (1, 1, 0))), dxfattribs=a)
            elif k == "POINT":
                space.add_point(e.get("location", (0, 0, 0)), dxfattribs=a)
            elif k == "CIRCLE":
                space.add_circle((*e.get("center", (0, 0))[:2], z), e.get("radius", 1.0), dxfattribs=a)
            elif k == "ARC":
                space.add_arc((*e.get("center", (0, 0))[:2], z), e.get("radius", 1.0),
                              math.degrees(e.get("start_angle", 0.0)), math.degrees(e.get("end_angle", math.pi)),
                              dxfattribs=a)
            elif k == "TEXT":
                a.update(insert=e.get("insert", (0, 0)), height=e.get("height", 2.5),
                         rotation=math.degrees(e.get("rotation", 0.0)), width=e.get("width", 1.0))
                space.add_text(e.get("text", ""), dxfattribs=a)
            elif k == "TRACE":
                space.add_trace([(c[0], c[1], 0.0) for c in e["corners"]], dxfattribs=a)
            elif k == "SOLID":
                space.add_solid([(c[0], c[1], z) for c in e["corners"]], dxfattribs=a)
            elif k == "3DFACE":
                if "invisible" in e:
                    a["invisible"] = e["invisible"]
                space.add_3dface(e["corners"], dxfattribs=a)
            elif k == "INSERT":
                sc = e.get("scale", (1, 1, 1))
                a.update(xscale=sc[0], yscale=sc[1], zscale=sc[2])
                ref = space.add_blockref(e["block"], e.get("insert", (0, 0)), dxfattribs=a)
                for at in e.get("attribs", []):
                    ref.add_attrib(at["tag"], at.get("text", ""), at.get("insert", (0, 0)),
                                   dxfattribs={"height": at.get("height", 2.5)})
            elif k == "POLYLINE":
                if e.get("flags", 0) & 8:
                    space.add_polyline3d(e["vertices"], dxfattribs=a)
                else:
                    space.add_polyline2d([v[:2] for v in e["vertices"]], dxfattribs=a)

        for b in self.blocks:
            if b.get("erased"):
                continue
            blk = doc.blocks.new(b["name"], base_point=b.get("base", (0, 0)))
            for e in b.get("entities", []):
                add(blk, e)
        for e in self.desc.get("entities", []):
            if e["type"] != "DIMENSION":
                add(doc.modelspace(), e)
        if path.endswith(".bin.dxf"):
            doc.saveas(path, fmt="bin")
        else:
            doc.saveas(path)


def main(argv):
    if len(argv) >= 3 and argv[1] == "--json":
        desc = json.loads(argv[2])
        rest = argv[3:]
    else:
        with open(argv[1], encoding="utf-8") as f:
            desc = json.load(f)
        rest = argv[2:]
    w = Writer12(desc) if desc.get("version", "").upper() == "AC1009" else Writer(desc)
    data = w.write()
    with open(rest[0], "wb") as f:
        f.write(data)
    if len(rest) > 1:
        w.write_dxf(rest[1])


if __name__ == "__main__":
    main(sys.argv)
