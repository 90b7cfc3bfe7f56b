#!/usr/bin/python3
"""Draws the drawing view's 32 cursors and the origin mark of the middle-button
auto-scroll.

Each cursor is a 32 x 32 monochrome .cur: black ink with a one-pixel white
rim so that it reads on any background, everything else transparent, and
its hot spot where the view expects it. The origin mark is a small 24-bit
bitmap copied into the view unchanged.

    /usr/bin/python3 draw.py OUTDIR
"""
import struct
import sys
from PIL import Image, ImageDraw

S = 32


def arrow(d, angle):
    """A thick arrow through the centre pointing at angle (0 right, 90 up)."""
    import math
    a = math.radians(angle)
    ux, uy = math.cos(a), -math.sin(a)
    px, py = -uy, ux
    cx, cy = 15.5, 15.5
    tip = (cx + ux * 12, cy + uy * 12)
    base = (cx + ux * 2, cy + uy * 2)
    tail = (cx - ux * 11, cy - uy * 11)
    head = [tip, (base[0] + px * 8, base[1] + py * 8), (base[0] - px * 8, base[1] - py * 8)]
    d.polygon(head, fill=1)
    d.line([tail, base], fill=1, width=5)


def magnifier(d, x, y, r, sign):
    d.ellipse([x - r, y - r, x + r, y + r], outline=1, width=2)
    d.line([(x + r * 0.7, y + r * 0.7), (x + r * 0.7 + 8, y + r * 0.7 + 8)], fill=1, width=4)
    if sign in "+-":
        d.line([(x - r + 4, y), (x + r - 4, y)], fill=1, width=2)
    if sign == "+":
        d.line([(x, y - r + 4), (x, y + r - 4)], fill=1, width=2)


def pick_pointer(d):
    """The pointer of the pick cursors: from the hot spot (0, 31) up and right."""
    d.polygon([(0, 31), (0, 21), (3, 24), (9, 18), (13, 22), (7, 28), (10, 31)], fill=1)


def dashed_rect(d, x0, y0, x1, y1):
    for x in range(x0, x1 + 1, 4):
        d.line([(x, y0), (min(x + 1, x1), y0)], fill=1)
        d.line([(x, y1), (min(x + 1, x1), y1)], fill=1)
    for y in range(y0, y1 + 1, 4):
        d.line([(x0, y), (x0, min(y + 1, y1))], fill=1)
        d.line([(x1, y), (x1, min(y + 1, y1))], fill=1)


def draw(name):
    img = Image.new("1", (S, S), 0)
    d = ImageDraw.Draw(img)
    arrows = {"CR_LEFT_ARROW": 180, "CR_RIGHT_ARROW": 0, "CR_UP_ARROW": 90, "CR_DOWN_ARROW": 270,
              "CR_LUP_ARROW": 135, "CR_RUP_ARROW": 45, "CR_LDOWN_ARROW": 225, "CR_RDOWN_ARROW": 315}
    if name in arrows:
        arrow(d, arrows[name])
    elif name == "CR_BASE_WINDOW":  # the standard view: a sheet with its paper frame
        d.rectangle([3, 6, 28, 25], outline=1, width=2)
        d.rectangle([9, 11, 22, 20], outline=1)
        d.point([(15, 15), (16, 16)], fill=1)
    elif name == "CR_FIT_WINDOW":  # everything: a frame with arrows to its corners
        d.rectangle([2, 2, 29, 29], outline=1, width=2)
        for (x, y, sx, sy) in [(6, 6, 1, 1), (25, 6, -1, 1), (6, 25, 1, -1), (25, 25, -1, -1)]:
            d.polygon([(x, y), (x + 6 * sx, y), (x, y + 6 * sy)], fill=1)
            d.line([(x, y), (x + 9 * sx, y + 9 * sy)], fill=1, width=2)
    elif name == "CR_ZOOMIN":
        magnifier(d, 12, 12, 9, "+")
    elif name == "CR_ZOOMOUT":
        magnifier(d, 12, 12, 9, "-")
    elif name == "CR_RUPE":
        magnifier(d, 12, 12, 9, " ")
    elif name == "CR_F_ZOOMIN":  # a rectangle to zoom into
        dashed_rect(d, 1, 1, 30, 22)
        magnifier(d, 14, 12, 6, "+")
    elif name == "CR_RETURN":  # back to the previous view: a turning arrow
        d.arc([6, 4, 28, 26], 270, 180, fill=1, width=3)
        d.polygon([(1, 15), (13, 15), (7, 23)], fill=1)
    elif name == "CR_REDRAW":  # two arrows round a circle
        d.arc([4, 4, 27, 27], 200, 340, fill=1, width=3)
        d.arc([4, 4, 27, 27], 20, 160, fill=1, width=3)
        d.polygon([(22, 2), (28, 10), (19, 11)], fill=1)
        d.polygon([(9, 29), (3, 21), (12, 20)], fill=1)
    elif name == "CR_FRAME":  # rectangle zoom in progress: a corner and a dashed frame
        d.line([(0, 31), (0, 20)], fill=1, width=2)
        d.line([(0, 31), (11, 31)], fill=1, width=2)
        dashed_rect(d, 6, 2, 29, 25)
    elif name.endswith("_PICK"):
        pick_pointer(d)
        kind = name[3:-5]
        if kind == "POINT":  # an end point
            d.rectangle([18, 4, 26, 12], fill=1)
        elif kind == "CROSS":
            d.line([(16, 2), (28, 14)], fill=1, width=3)
            d.line([(28, 2), (16, 14)], fill=1, width=3)
        elif kind == "ONLINE":
            d.line([(13, 16), (30, 1)], fill=1, width=2)
            d.ellipse([18, 5, 24, 11], fill=1)
        elif kind == "DIVIDE":
            d.line([(13, 9), (30, 9)], fill=1, width=2)
            for x in (14, 21, 28):
                d.line([(x, 5), (x, 13)], fill=1, width=2)
        elif kind == "OFFSET":
            d.line([(13, 5), (30, 5)], fill=1, width=2)
            d.line([(13, 13), (30, 13)], fill=1, width=2)
            d.line([(22, 6), (22, 12)], fill=1)
        elif kind == "CENTER":  # the midpoint of a line
            d.line([(13, 9), (30, 9)], fill=1, width=2)
            d.polygon([(21, 2), (25, 8), (17, 8)], fill=1)
        elif kind == "GRID":
            for x in (15, 20, 25, 30):
                for y in (2, 7, 12):
                    d.rectangle([x - 1, y - 1, x, y], fill=1)
        elif kind == "MIX":  # several snaps: a star
            d.line([(22, 1), (22, 15)], fill=1, width=2)
            d.line([(15, 8), (29, 8)], fill=1, width=2)
            d.line([(17, 3), (27, 13)], fill=1, width=2)
            d.line([(27, 3), (17, 13)], fill=1, width=2)
        # NORMAL: the pointer alone
    elif name == "CR_F_SELECT":  # rectangle selection
        pick_pointer(d)
        dashed_rect(d, 12, 2, 30, 18)
    elif name == "CR_Y_SELECT":  # polygon selection
        pick_pointer(d)
        d.polygon([(14, 16), (18, 2), (30, 6), (26, 18)], outline=1)
    elif name == "CR_P_SELECT":  # point selection: a pick box round the hot spot
        d.rectangle([11, 10, 21, 20], outline=1, width=2)
        d.line([(16, 2), (16, 8)], fill=1, width=2)
        d.line([(16, 22), (16, 28)], fill=1, width=2)
        d.line([(3, 15), (9, 15)], fill=1, width=2)
        d.line([(23, 15), (29, 15)], fill=1, width=2)
    elif name == "CR_MOVE":  # four ways
        d.line([(15, 3), (15, 27)], fill=1, width=3)
        d.line([(3, 15), (27, 15)], fill=1, width=3)
        d.polygon([(15, 0), (10, 6), (20, 6)], fill=1)
        d.polygon([(15, 30), (10, 24), (20, 24)], fill=1)
        d.polygon([(0, 15), (6, 10), (6, 20)], fill=1)
        d.polygon([(30, 15), (24, 10), (24, 20)], fill=1)
    elif name == "CR_VLINE":  # a table's vertical line, moved sideways
        d.line([(14, 3), (14, 27)], fill=1, width=1)
        d.line([(18, 3), (18, 27)], fill=1, width=1)
        d.polygon([(2, 15), (9, 10), (9, 20)], fill=1)
        d.polygon([(30, 15), (23, 10), (23, 20)], fill=1)
        d.line([(9, 15), (23, 15)], fill=1, width=2)
    elif name == "CR_CELL":  # a table cell
        d.rectangle([4, 6, 26, 24], outline=1, width=2)
        d.line([(15, 6), (15, 24)], fill=1, width=1)
        d.line([(4, 15), (26, 15)], fill=1, width=1)
        d.rectangle([16, 16, 25, 23], fill=1)
    else:
        raise SystemExit("no picture for " + name)
    return img


HOT = {"CR_FRAME": (0, 31), "CR_P_SELECT": (16, 15), "CR_MOVE": (15, 15), "CR_VLINE": (16, 15),
       "CR_CELL": (15, 15), "CR_F_SELECT": (0, 31), "CR_Y_SELECT": (0, 31)}
NAMES = ["CR_LEFT_ARROW", "CR_RIGHT_ARROW", "CR_UP_ARROW", "CR_DOWN_ARROW", "CR_BASE_WINDOW", "CR_FIT_WINDOW",
         "CR_ZOOMIN", "CR_F_ZOOMIN", "CR_ZOOMOUT", "CR_RETURN", "CR_REDRAW", "CR_RUPE", "CR_LUP_ARROW",
         "CR_RUP_ARROW", "CR_LDOWN_ARROW", "CR_RDOWN_ARROW", "CR_FRAME", "CR_NORMAL_PICK", "CR_POINT_PICK",
         "CR_CROSS_PICK", "CR_ONLINE_PICK", "CR_DIVIDE_PICK", "CR_OFFSET_PICK", "CR_CENTER_PICK", "CR_GRID_PICK",
         "CR_MIX_PICK", "CR_F_SELECT", "CR_P_SELECT", "CR_Y_SELECT", "CR_MOVE", "CR_VLINE", "CR_CELL"]


def hot_spot(name):
    if name in HOT:
        return HOT[name]
    return (0, 31) if name.endswith("_PICK") else (16, 16)


def cur_bytes(ink, hot):
    """A one-image .cur: ink black, a white rim round it, the rest transparent."""
    px = ink.load()
    rim = set()
    for y in range(S):
        for x in range(S):
            if px[x, y]:
                continue
            if any(0 <= x + dx < S and 0 <= y + dy < S and px[x + dx, y + dy]
                   for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                rim.add((x, y))
    xor_rows, and_rows = [], []
    for y in reversed(range(S)):  # bottom-up
        xr = ar = 0
        for x in range(S):
            bit = 1 << (31 - x)
            if px[x, y]:
                pass  # black: AND 0, XOR 0
            elif (x, y) in rim:
                xr |= bit  # white: AND 0, XOR 1
            else:
                ar |= bit  # transparent: AND 1, XOR 0
        xor_rows.append(struct.pack(">I", xr))
        and_rows.append(struct.pack(">I", ar))
    header = struct.pack("<IiiHHIIiiII", 40, S, 2 * S, 1, 1, 0, 2 * S * 4, 0, 0, 2, 0)
    colours = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    image = header + colours + b"".join(xor_rows) + b"".join(and_rows)
    head = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", S, S, 2, 0, hot[0], hot[1], len(image), 6 + 16)
    return head + entry + image


def origin_mark():
    """The auto-scroll origin: a ring with four arrow heads, 24 x 24 pixels."""
    img = Image.new("RGB", (24, 24), (255, 255, 255))
    d = ImageDraw.Draw(img)
    ink = (0, 0, 0)
    d.ellipse([8, 8, 15, 15], outline=ink, width=1)
    d.point([(11, 11), (12, 11), (11, 12), (12, 12)], fill=ink)
    d.polygon([(11, 0), (12, 0), (16, 5), (7, 5)], fill=ink)
    d.polygon([(11, 23), (12, 23), (16, 18), (7, 18)], fill=ink)
    d.polygon([(0, 11), (0, 12), (5, 16), (5, 7)], fill=ink)
    d.polygon([(23, 11), (23, 12), (18, 16), (18, 7)], fill=ink)
    return img


def main():
    out = sys.argv[1]
    for name in NAMES:
        with open(f"{out}/{name.lower()}.cur", "wb") as f:
            f.write(cur_bytes(draw(name), hot_spot(name)))
    origin_mark().save(f"{out}/imouse_origin.bmp")


main()
