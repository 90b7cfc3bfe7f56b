#!/usr/bin/python3
"""Draws the 16 x 15 button pictures of the tool bars, one per command id,
and writes the resource text that lists them (buttons.rc beside this
folder). 4 bits per pixel with the standard 16-colour table, so that the
tool bar's loader turns the button colours (black, grey, light grey, white)
into the system's; the light grey ground becomes the button face.

    /usr/bin/python3 draw.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 16, 15

# The standard 16 colours; index 7 (light grey) is the ground.
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
K, DRED, DGREEN, DYEL, DBLUE, DMAG, DCYAN, GROUND, GREY, RED, GREEN, YELLOW, BLUE, MAG, CYAN, WHITE = range(16)

# A 3 x 5 font for labels.
FONT = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001010010010",
    "8": "111101111101111", "9": "111101111001111", "A": "010101111101101", "B": "110101110101110",
    "C": "011100100100011", "D": "110101101101110", "E": "111100110100111", "F": "111100110100100",
    "G": "011100101101011", "H": "101101111101101", "I": "111010010010111", "L": "100100100100111",
    "M": "101111111101101", "N": "110101101101101", "O": "010101101101010", "P": "110101110100100",
    "R": "110101110101101", "S": "011100010001110", "T": "111010010010010", "U": "101101101101111",
    "V": "101101101101010", "X": "101101010101101", "Y": "101101010010010", "?": "111001011000010",
    "+": "000010111010000", "-": "000000111000000", "/": "001001010100100", "*": "101010111010101",
    " ": "000000000000000",
}


class Pic:
    def __init__(self):
        self.p = [[GROUND] * W for _ in range(H)]

    def dot(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.p[y][x] = c

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def rect(self, x0, y0, x1, y1, c, fill=None):
        if fill is not None:
            for y in range(y0, y1 + 1):
                for x in range(x0, x1 + 1):
                    self.dot(x, y, fill)
        self.line(x0, y0, x1, y0, c)
        self.line(x0, y1, x1, y1, c)
        self.line(x0, y0, x0, y1, c)
        self.line(x1, y0, x1, y1, c)

    def circle(self, cx, cy, r, c, a0=0, a1=360):
        import math
        for i in range(0, 720):
            a = a0 + (a1 - a0) * i / 719
            self.dot(round(cx + r * math.cos(math.radians(a))), round(cy - r * math.sin(math.radians(a))), c)

    def dashed(self, x0, y0, x1, y1, c, on=2, off=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            if i % (on + off) < on:
                self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def poly(self, pts, c, fill=None, closed=True):
        """A polygon through pts (x, y), filled inside (even-odd) when asked."""
        if fill is not None:
            for y in range(H):
                for x in range(W):
                    inside = False
                    for (ax, ay), (bx, by) in zip(pts, pts[1:] + pts[:1]):
                        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                            inside = not inside
                    if inside:
                        self.dot(x, y, fill)
        ends = list(zip(pts, pts[1:] + pts[:1])) if closed else list(zip(pts, pts[1:]))
        for (ax, ay), (bx, by) in ends:
            self.line(ax, ay, bx, by, c)

    def disc(self, cx, cy, r, c):
        for y in range(H):
            for x in range(W):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + r * 0.8:
                    self.dot(x, y, c)

    def ring(self, cx, cy, r, c):
        """A small circle, round at any radius (circle() is for arcs)."""
        x, y, e = r, 0, 1 - r
        while x >= y:
            for dx, dy in ((x, y), (y, x)):
                for sx, sy in ((1, 1), (1, -1), (-1, 1), (-1, -1)):
                    self.dot(cx + sx * dx, cy + sy * dy, c)
            y += 1
            if e < 0:
                e += 2 * y + 1
            else:
                x -= 1
                e += 2 * (y - x) + 1

    def marks(self, *pts):
        """Picked points: small red dots."""
        for x, y in pts:
            self.dot(x, y, RED)

    def text(self, s, c, y=5, x=None):
        width = len(s) * 4 - 1
        if x is None:
            x = (W - width) // 2
        for ch in s:
            bits = FONT[ch]
            for j in range(5):
                for i in range(3):
                    if bits[j * 3 + i] == "1":
                        self.dot(x + i, y + j, c)
            x += 4

    def bmp(self):
        stride = 8  # 16 pixels of 4 bits
        rows = b""
        for y in range(H - 1, -1, -1):
            row = bytes((self.p[y][x] << 4) | self.p[y][x + 1] for x in range(0, W, 2))
            rows += row + b"\0" * (stride - len(row))
        pal = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
        info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 0, len(rows), 2835, 2835, 16, 0)
        off = 14 + len(info) + len(pal)
        return b"BM" + struct.pack("<IHHI", off + len(rows), 0, 0, off) + info + pal + rows


def drawn(cmd):
    """The picture of a command: a figure where one says more than a label."""
    if cmd in GROUP_PICTURES:
        return GROUP_PICTURES[cmd]()
    if cmd in COORD_PICTURES:
        return COORD_PICTURES[cmd]()
    p = Pic()
    if cmd == 103:  # save: a diskette
        p.rect(2, 1, 13, 13, K, DBLUE)
        p.rect(4, 1, 11, 5, K, WHITE)
        p.rect(5, 9, 10, 13, K, GREY)
    elif cmd == 131:  # print: a printer with a sheet
        p.rect(4, 1, 11, 5, K, WHITE)
        p.rect(1, 6, 14, 11, K, GREY)
        p.rect(4, 10, 11, 13, K, WHITE)
        p.dot(12, 8, GREEN)
    elif cmd == 713:  # plans and layers: stacked sheets
        for i in range(3):
            p.rect(1 + i * 2, 1 + i * 3, 10 + i * 2, 7 + i * 3, K, [WHITE, CYAN, YELLOW][i])
    elif cmd == 210:  # editing: a pencil
        p.line(3, 12, 12, 3, K)
        p.line(4, 12, 13, 3, DYEL)
        p.line(3, 11, 12, 2, DYEL)
        p.line(2, 13, 3, 12, K)
    elif cmd == 219:  # delete: a red cross
        p.line(3, 2, 12, 11, RED)
        p.line(4, 2, 13, 11, RED)
        p.line(12, 2, 3, 11, RED)
        p.line(13, 2, 4, 11, RED)
    elif cmd == 300:  # lines
        p.line(1, 12, 14, 2, K)
        p.line(1, 13, 14, 13, BLUE)
    elif cmd == 330:  # polygons
        p.line(2, 12, 7, 2, K)
        p.line(7, 2, 13, 6, K)
        p.line(13, 6, 11, 12, K)
        p.line(11, 12, 2, 12, K)
    elif cmd == 340:  # circles and arcs
        p.circle(7, 7, 6, K)
        p.dot(7, 7, RED)
    elif cmd == 370:  # dimensions
        p.line(2, 2, 2, 12, K)
        p.line(13, 2, 13, 12, K)
        p.line(2, 7, 13, 7, BLUE)
        p.line(3, 6, 3, 8, BLUE)
        p.line(12, 6, 12, 8, BLUE)
    elif cmd == 381:  # text
        p.text("A", K, 1)
        p.line(2, 9, 13, 9, GREY)
        p.line(2, 12, 13, 12, GREY)
    elif cmd in (500, 520):  # building: a house
        p.line(1, 7, 7, 1, DRED)
        p.line(7, 1, 14, 8, DRED)
        p.rect(3, 7, 12, 13, K, WHITE)
        p.rect(6, 9, 8, 13, K, DYEL)
        p.dot(11, 9, BLUE if cmd == 500 else RED)
    elif cmd == 601:  # measuring: a ruler
        p.rect(1, 5, 14, 9, K, YELLOW)
        for x in range(3, 14, 2):
            p.line(x, 5, x, 6 if x % 4 else 7, K)
    elif cmd == 714:  # object attributes
        p.rect(2, 2, 10, 10, K, CYAN)
        p.rect(8, 8, 13, 13, K, WHITE)
        p.line(9, 10, 12, 10, K)
    elif cmd in (803, 804):  # walls shown apart or joined
        p.rect(1, 3, 14, 11, K)
        p.rect(4, 6, 11, 8, K)
        if cmd == 803:
            p.line(7, 3, 7, 6, K)
            p.line(8, 3, 8, 6, K)
    elif cmd in (211, 212):  # undo and redo: a bent arrow
        d = -1 if cmd == 211 else 1
        cx = 8
        p.circle(cx, 8, 4, DBLUE, 0 if d < 0 else 0, 180)
        tip = cx - 4 * d
        p.line(tip, 8, tip - 2 * d, 6, DBLUE)
        p.line(tip, 8, tip + 2 * d, 6, DBLUE)
        p.line(cx + 4 * d, 8, cx + 4 * d, 11, DBLUE)
    elif cmd == 1001:  # help
        p.circle(7, 7, 6, DBLUE)
        p.text("?", DBLUE, 5)
    else:
        return None
    return p


# ---- The group bars' pictures -------------------------------------------------------
# Black lines on the ground for what is there, one accent for what the command
# makes (blue unless the element has a colour of its own), grey for the
# geometry it refers to, small red dots where the user picks.

GROUP_PICTURES = {}


def pictures(*cmds):
    """Registers f(pic, cmd), which draws the picture of each of cmds."""
    def register(f):
        def draw(cmd):
            p = Pic()
            f(p, cmd)
            return p
        for cmd in cmds:
            GROUP_PICTURES[cmd] = lambda cmd=cmd: draw(cmd)
        return f
    return register


# The eight directions in turn, y downwards.
DIRECTIONS = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]


def arrow(p, x, y, dx, dy, c, size=2):
    """An arrow head at (x, y) pointing along (dx, dy), one of the 8 directions."""
    back = DIRECTIONS.index((-dx, -dy))
    p.dot(x, y, c)
    for wx, wy in (DIRECTIONS[(back + 1) % 8], DIRECTIONS[(back - 1) % 8]):
        for s in range(1, size + 1):
            p.dot(x + wx * s, y + wy * s, c)


def dashed_rect(p, x0, y0, x1, y1, c):
    p.dashed(x0, y0, x1, y0, c)
    p.dashed(x1, y0, x1, y1, c)
    p.dashed(x1, y1, x0, y1, c)
    p.dashed(x0, y1, x0, y0, c)


def scissors(p, x, y):
    """Small scissors with their pivot at (x, y)."""
    p.line(x - 2, y - 4, x + 1, y + 1, K)
    p.line(x + 2, y - 4, x - 1, y + 1, K)
    p.circle(x - 2, y + 3, 1.5, K)
    p.circle(x + 2, y + 3, 1.5, K)


def pages(p, x, y):
    """Two small pages, the copy in front."""
    p.rect(x, y, x + 5, y + 6, K, WHITE)
    p.rect(x + 3, y + 3, x + 8, y + 9, K, WHITE)
    p.line(x + 5, y + 5, x + 6, y + 5, BLUE)
    p.line(x + 5, y + 7, x + 6, y + 7, BLUE)


@pictures(213, 214, 215, 216)
def clip(p, cmd):
    if cmd == 213:
        p.p = cut().p
    elif cmd == 214:
        p.p = copy().p
    else:  # the figures inside a rectangle the user drags
        dashed_rect(p, 0, 0, 15, 14, K)
        if cmd == 215:
            scissors(p, 7, 6)
        else:
            pages(p, 3, 2)


@pictures(217, 218)
def paste_pic(p, cmd):
    p.p = paste().p
    if cmd == 218:  # pasted as a link: a chain on the page
        p.rect(6, 5, 14, 13, K, WHITE)
        p.rect(7, 7, 11, 10, BLUE)
        p.rect(9, 9, 13, 12, BLUE)
        for x, y in ((7, 7), (11, 7), (7, 10), (11, 10), (9, 9), (13, 9), (9, 12), (13, 12)):
            p.dot(x, y, WHITE)  # round the links' corners


@pictures(220)
def move_rotate(p, cmd):
    p.rect(1, 8, 6, 13, GREY)
    p.poly([(12, 3), (15, 6), (12, 9), (9, 6)], BLUE)
    p.poly([(2, 6), (3, 4), (4, 3), (5, 2), (7, 2)], K, closed=False)
    arrow(p, 8, 2, 1, 0, K)


@pictures(222)
def array_copy(p, cmd):
    for j in range(3):
        for i in range(3):
            p.rect(1 + i * 5, 1 + j * 5, 4 + i * 5, 3 + j * 5, K if i == j == 0 else BLUE)


@pictures(301)
def point(p, cmd):
    p.line(7, 3, 7, 11, BLUE)
    p.line(3, 7, 11, 7, BLUE)
    p.marks((7, 7))


@pictures(311, 312)
def lines(p, cmd):
    pts = [(2, 12), (13, 2)] if cmd == 311 else [(1, 12), (5, 3), (10, 10), (14, 2)]
    p.poly(pts, BLUE, closed=False)
    p.marks(*pts)


@pictures(314, 313)
def parallel(p, cmd):
    if cmd == 314:  # through a picked point
        p.line(1, 13, 10, 4, GREY)
        p.line(5, 13, 14, 4, BLUE)
        p.marks((10, 8))
    else:  # at a distance
        p.line(0, 12, 15, 12, GREY)
        p.line(0, 3, 15, 3, BLUE)
        p.line(8, 4, 8, 11, K)
        arrow(p, 8, 4, 0, -1, K)
        arrow(p, 8, 11, 0, 1, K)


@pictures(317)
def perpendicular(p, cmd):
    p.line(0, 12, 15, 12, GREY)
    p.line(7, 1, 7, 12, BLUE)
    p.line(7, 9, 10, 9, K)
    p.line(10, 9, 10, 12, K)
    p.marks((7, 1))


@pictures(315, 316)
def tangent(p, cmd):
    if cmd == 315:
        p.circle(9, 9, 4, K)
        p.line(1, 1, 14, 7, BLUE)  # touches the circle's top right
        p.marks((1, 1))
    else:
        p.circle(4, 9, 3, K)
        p.circle(11, 8, 4, K)
        p.line(0, 5, 15, 3, BLUE)


@pictures(321, 322)
def double_lines(p, cmd):
    if cmd == 321:
        p.line(1, 9, 10, 0, BLUE)
        p.line(5, 13, 14, 4, BLUE)
        p.marks((3, 11), (12, 2))
    else:
        p.poly([(2, 14), (2, 2), (14, 2)], BLUE, closed=False)
        p.poly([(6, 14), (6, 6), (14, 6)], BLUE, closed=False)
        p.marks((4, 14), (4, 4), (14, 4))


@pictures(331, 332)
def rectangles(p, cmd):
    p.rect(2, 3, 13, 11, BLUE)
    if cmd == 331:
        p.marks((2, 11), (13, 3))
    else:
        p.line(6, 7, 9, 7, K)
        p.line(7, 6, 7, 8, K)
        p.marks((7, 7), (13, 3))


@pictures(333)
def polygon(p, cmd):
    pts = [(1, 13), (2, 2), (8, 6), (14, 1), (12, 13)]
    p.poly(pts, BLUE)
    p.marks(*pts)


@pictures(334)
def regular_polygon(p, cmd):
    import math
    pts = [(round(7.5 + 7 * math.cos(math.radians(a))), round(7.5 - 7 * math.sin(math.radians(a))))
           for a in range(90, 450, 72)]
    p.poly(pts, BLUE)
    p.line(7, 8, pts[0][0], pts[0][1], K)
    p.marks((7, 8), pts[0])


@pictures(341, 342, 343)
def circles(p, cmd):
    p.circle(7, 7, 6, BLUE)
    if cmd == 341:
        p.line(7, 7, 13, 7, K)
        p.marks((7, 7), (13, 7))
    elif cmd == 342:
        p.line(3, 11, 11, 3, K)
        p.marks((3, 11), (11, 3))
    else:
        p.marks((1, 7), (11, 2), (11, 12))


@pictures(344, 345, 346)
def arcs(p, cmd):
    if cmd == 344:  # from the centre, the start and the angle
        p.line(2, 12, 13, 12, GREY)
        p.line(2, 12, 8, 2, GREY)
        p.circle(2, 12, 11, BLUE, 0, 60)
        p.marks((2, 12), (13, 12))
    else:
        p.circle(8, 13, 7, BLUE, 0, 180)
        p.marks((1, 13), (15, 13), *([(3, 8)] if cmd == 346 else []))


@pictures(347, 348)
def fans(p, cmd):
    if cmd == 347:
        p.poly([(2, 2), (2, 13), (13, 13)], BLUE, closed=False)
        p.circle(2, 13, 11, BLUE, 0, 90)
        p.marks((2, 13))
    else:
        p.line(1, 12, 14, 12, BLUE)
        p.circle(7.5, 12, 6.5, BLUE, 0, 180)
        p.marks((7, 12))


def dim_h(p, x0, x1, y):
    """A horizontal dimension line with the end bars of the main bar's picture."""
    p.line(x0, y, x1, y, BLUE)
    for x in (x0 + 1, x1 - 1):
        p.line(x, y - 1, x, y + 1, BLUE)


@pictures(371)
def dim_hv(p, cmd):
    p.line(1, 1, 1, 6, K)
    p.line(9, 1, 9, 6, K)
    dim_h(p, 1, 9, 3)
    p.line(9, 8, 14, 8, K)
    p.line(9, 14, 14, 14, K)
    p.line(12, 8, 12, 14, BLUE)
    for y in (9, 13):
        p.line(11, y, 13, y, BLUE)


@pictures(372)
def dim_parallel(p, cmd):
    p.line(5, 14, 14, 5, GREY)
    p.line(5, 14, 0, 9, K)
    p.line(14, 5, 9, 0, K)
    p.line(1, 10, 10, 1, BLUE)
    for x, y in ((2, 9), (9, 2)):
        p.line(x - 1, y - 1, x + 1, y + 1, BLUE)


@pictures(373)
def dim_free(p, cmd):
    # measured along an angle the user gives, not along the picked points
    p.marks((2, 13), (13, 11))
    p.line(2, 12, 2, 5, K)
    p.line(13, 10, 13, 1, K)
    p.line(2, 6, 13, 2, BLUE)
    p.dashed(3, 6, 9, 6, GREY)
    p.circle(2, 6, 6, K, 0, 20)


@pictures(374)
def dim_points(p, cmd):
    p.marks((1, 13), (13, 1))
    p.line(2, 12, 12, 2, BLUE)
    arrow(p, 2, 12, -1, 1, BLUE)
    arrow(p, 12, 2, 1, -1, BLUE)


@pictures(376)
def dim_angle(p, cmd):
    p.line(1, 13, 15, 13, K)
    p.line(1, 13, 12, 2, K)
    p.circle(1, 13, 8, BLUE, 0, 45)


@pictures(377)
def dim_radius(p, cmd):
    p.ring(8, 9, 5, K)
    p.line(8, 9, 11, 6, BLUE)
    arrow(p, 11, 6, 1, -1, BLUE)
    p.dot(8, 9, K)
    p.text("R", BLUE, 0, 1)


@pictures(378)
def dim_slope(p, cmd):
    p.line(0, 12, 15, 3, K)
    p.line(5, 9, 12, 9, BLUE)
    p.line(12, 9, 12, 5, BLUE)


@pictures(375)
def leader(p, cmd):
    p.line(2, 12, 9, 5, BLUE)
    p.line(9, 5, 15, 5, BLUE)
    arrow(p, 2, 12, -1, 1, BLUE)
    p.line(9, 2, 14, 2, GREY)  # the text it points from
    p.marks((1, 13))


# Building elements: walls are bands in black outline, grey where they are
# only the place of what the command makes; openings and fittings stand in
# a gap of the wall, drawn in the accent.
def wall(p, x0, y0, x1, y1, fill=GREY):
    p.rect(x0, y0, x1, y1, K, fill)


def gap(p, left, right, y0, y1):
    """A wall across the picture from row y0 to y1, open between left and right."""
    wall(p, 0, y0, left, y1)
    wall(p, right, y0, 15, y1)


def column_grid(p):
    for v in (3, 12):
        p.dashed(v, 0, v, 14, GREY, 3, 1)
    for v in (3, 11):
        p.dashed(0, v, 15, v, GREY, 3, 1)


@pictures(502, 501, 503)
def columns(p, cmd):
    column_grid(p)
    if cmd == 502:  # one at every crossing
        for x in (3, 12):
            for y in (3, 11):
                p.rect(x - 2, y - 2, x + 2, y + 2, K, BLUE)
    elif cmd == 501:  # one at the picked crossing, beside one there already
        p.rect(8, 7, 15, 14, K, BLUE)
        p.rect(1, 1, 5, 5, K, GREY)
        p.marks((12, 11))
    else:
        p.disc(12, 11, 3, BLUE)
        p.ring(12, 11, 3, K)
        p.ring(3, 3, 2, K)
        p.disc(3, 3, 1, GREY)


@pictures(504)
def beam(p, cmd):
    p.rect(0, 4, 3, 10, K, GREY)
    p.rect(12, 4, 15, 10, K, GREY)
    p.dashed(4, 5, 11, 5, BLUE)
    p.dashed(4, 9, 11, 9, BLUE)


@pictures(505, 506, 544)
def walls(p, cmd):
    if cmd == 505:
        wall(p, 0, 5, 15, 9, BLUE)
        p.marks((1, 7), (14, 7))
    elif cmd == 506:  # a wall bent at each picked point
        p.poly([(0, 14), (0, 1), (14, 1), (14, 5), (4, 5), (4, 14)], K, BLUE)
        p.marks((2, 13), (2, 3), (13, 3))
    else:  # a partition: thin, hollow
        wall(p, 0, 2, 15, 5, GREY)
        wall(p, 6, 6, 8, 14, WHITE)
        p.line(7, 7, 7, 13, BLUE)


@pictures(507)
def floor(p, cmd):
    p.rect(1, 1, 14, 13, K, WHITE)
    for y in range(2, 13):
        for x in range(2, 14):
            if (x - y) % 3 == 0:  # hatched
                p.dot(x, y, BLUE)


@pictures(509)
def opening(p, cmd):
    gap(p, 3, 12, 5, 9)
    p.rect(4, 5, 11, 9, K)
    p.line(4, 5, 11, 9, BLUE)
    p.line(4, 9, 11, 5, BLUE)


@pictures(511, 512)
def hinged_door(p, cmd):
    if cmd == 511:
        gap(p, 3, 12, 10, 13)
        p.line(4, 10, 4, 2, BLUE)
        p.circle(4, 10, 8, BLUE, 0, 90)
    else:  # swings both ways: a leaf and an arc to each side of the wall
        gap(p, 2, 13, 6, 8)
        p.line(3, 0, 3, 14, BLUE)
        p.circle(3, 7, 7, BLUE, -90, 90)


@pictures(513)
def sliding_door(p, cmd):
    gap(p, 2, 13, 6, 9)
    p.rect(3, 5, 8, 7, BLUE, WHITE)
    p.rect(7, 8, 12, 10, BLUE, WHITE)
    p.line(4, 2, 11, 2, K)
    arrow(p, 4, 2, -1, 0, K)
    arrow(p, 11, 2, 1, 0, K)


@pictures(514)
def folding_door(p, cmd):
    gap(p, 2, 13, 10, 13)
    p.poly([(3, 10), (5, 4), (8, 10), (10, 4), (12, 10)], BLUE, closed=False)


@pictures(516)
def fixed_window(p, cmd):
    # the frame's two faces in black, the glass between them
    gap(p, 2, 13, 5, 9)
    p.line(3, 5, 12, 5, K)
    p.line(3, 9, 12, 9, K)
    p.line(3, 7, 12, 7, BLUE)
    p.line(3, 6, 3, 8, K)
    p.line(12, 6, 12, 8, K)


@pictures(517)
def revolving_door(p, cmd):
    gap(p, 1, 14, 6, 9)
    p.ring(7, 7, 5, BLUE)
    p.line(4, 4, 10, 10, BLUE)
    p.line(4, 10, 10, 4, BLUE)


@pictures(518, 519)
def window_faces(p, cmd):
    # seen from outside: a window frame with its grille or its slats
    p.rect(2, 1, 13, 13, K, WHITE)
    if cmd == 518:
        for x in (4, 6, 9, 11):
            p.line(x, 2, x, 12, BLUE)
        p.line(3, 7, 12, 7, BLUE)
    else:
        for y in (4, 7, 10, 13):
            p.line(3, y - 1, 12, y - 3, BLUE)
        p.rect(2, 1, 13, 13, K)


@pictures(563)
def region(p, cmd):
    p.rect(2, 3, 13, 11, WHITE, WHITE)
    dashed_rect(p, 1, 2, 14, 12, BLUE)
    p.line(7, 5, 7, 9, K)
    p.line(5, 7, 9, 7, K)
    p.marks((1, 2), (14, 12))


@pictures(521)
def ceiling(p, cmd):
    p.rect(0, 0, 2, 14, K, GREY)
    p.rect(13, 0, 15, 14, K, GREY)
    p.line(3, 12, 12, 12, K)
    p.line(3, 3, 12, 3, BLUE)
    p.line(3, 4, 12, 4, BLUE)


@pictures(522)
def finish(p, cmd):
    wall(p, 0, 5, 15, 9)
    p.line(0, 3, 15, 3, BLUE)
    p.line(0, 11, 15, 11, BLUE)


@pictures(523)
def auxiliary(p, cmd):
    p.dashed(0, 5, 15, 5, BLUE, 3, 1)
    p.dashed(10, 0, 10, 14, BLUE, 3, 1)
    p.dashed(0, 14, 14, 0, BLUE, 3, 1)
    p.marks((10, 5))


def axis(p, x, c):
    p.dashed(x, 5, x, 14, c, 3, 1)
    p.ring(x, 2, 2, c)


@pictures(525, 524)
def grid_axes(p, cmd):
    if cmd == 525:  # all at once
        for x in (5, 12):
            axis(p, x, BLUE)
        p.dashed(5, 11, 15, 11, BLUE, 3, 1)
        p.ring(2, 11, 2, BLUE)
    else:
        axis(p, 3, GREY)
        axis(p, 11, BLUE)
        p.marks((11, 13))


def treads(p, x0, x1, y0, y1):
    for y in range(y0, y1 + 1, 2):
        p.line(x0, y, x1, y, K)


@pictures(541, 542, 543)
def stairs(p, cmd):
    if cmd == 543:  # one straight flight
        p.rect(4, 0, 11, 14, K, WHITE)
        treads(p, 4, 11, 2, 13)
        p.line(7, 13, 7, 2, BLUE)
        arrow(p, 7, 1, 0, -1, BLUE)
        return
    # two flights side by side, up the left, over the landing, down the right
    if cmd == 541:
        p.rect(1, 0, 14, 14, K, WHITE)
        p.line(1, 4, 14, 4, K)
        top, path = 5, 2
    else:  # the landing rounded
        p.circle(7.5, 6, 6.5, K, 0, 180)
        p.line(1, 6, 1, 14, K)
        p.line(14, 6, 14, 14, K)
        p.line(1, 14, 14, 14, K)
        for y in range(1, 14):
            for x in range(2, 14):
                if p.p[y][x] == GROUND and (y > 6 or (x - 7.5) ** 2 + (y - 6) ** 2 < 36):
                    p.dot(x, y, WHITE)
        p.line(1, 6, 14, 6, K)
        top, path = 7, 4
    p.line(7, top, 7, 14, K)
    p.line(8, top, 8, 14, K)
    treads(p, 1, 7, top + 1, 13)
    treads(p, 8, 14, top + 1, 13)
    p.poly([(4, 13), (4, path), (11, path), (11, 12)], BLUE, closed=False)
    arrow(p, 11, 13, 0, 1, BLUE)


def ruler(p, y=10):
    """The measuring tool's ruler along the bottom."""
    p.rect(0, y, 15, 14, K, YELLOW)
    for x in range(2, 15, 2):
        p.line(x, y, x, y + (2 if x % 4 == 0 else 1), K)


@pictures(602)
def count(p, cmd):
    for x, y in ((1, 1), (1, 9), (6, 5)):
        p.rect(x, y, x + 4, y + 4, BLUE, WHITE)
    p.text("3", K, 5, 12)


@pictures(603, 604)
def lengths(p, cmd):
    ruler(p)
    if cmd == 603:
        p.line(2, 6, 13, 2, BLUE)
        p.marks((2, 6), (13, 2))
    else:  # the whole length of one primitive
        p.poly([(1, 7), (5, 1), (10, 6), (14, 1)], BLUE, closed=False)


@pictures(606, 609)
def areas(p, cmd):
    ruler(p, 11)
    if cmd == 606:
        p.poly([(1, 8), (4, 1), (13, 2), (11, 8)], K, CYAN)
    else:  # a drawn region's area
        p.rect(2, 2, 13, 8, CYAN, CYAN)
        dashed_rect(p, 1, 1, 14, 9, BLUE)


@pictures(605)
def measure_angle(p, cmd):
    # a protractor
    p.disc(7, 14, 7, YELLOW)
    p.ring(7, 14, 7, K)
    p.line(0, 14, 15, 14, K)
    p.line(7, 14, 13, 10, BLUE)
    p.line(7, 14, 4, 8, BLUE)
    p.marks((7, 14))


@pictures(607)
def measure_radius(p, cmd):
    ruler(p, 11)
    p.ring(7, 5, 4, K)
    p.line(7, 5, 10, 2, BLUE)
    p.marks((10, 2))


@pictures(608)
def attributes(p, cmd):
    p.line(1, 13, 7, 8, BLUE)
    p.poly([(4, 1), (15, 1), (15, 7), (9, 7), (7, 9), (7, 7), (4, 7)], K, WHITE)
    p.line(6, 3, 13, 3, K)
    p.line(6, 5, 11, 5, GREY)


# ---- The coordinate box's pictures ----------------------------------------------------
# Inside the box's grey frame: black for the drawing, blue for what the
# button selects or makes, grey for guides, red where the point is taken.

COORD_PICTURES = {}


def coordinate(*cmds):
    """Registers f(pic, cmd) for the coordinate box's buttons cmds, framed."""
    def register(f):
        def draw(cmd):
            p = Pic()
            p.rect(0, 0, 15, 14, GREY)
            f(p, cmd)
            return p
        for cmd in cmds:
            COORD_PICTURES[cmd] = lambda cmd=cmd: draw(cmd)
        return f
    return register


def snap(p, x, y):
    """The point a pick takes: a small red square."""
    p.rect(x - 1, y - 1, x + 1, y + 1, RED)


def cursor(p, x, y):
    """The mouse pointer with its tip at (x, y)."""
    rows = ["K", "KK", "KWK", "KWWK", "KWWWK", "KWWWWK", "KWWKKK", "KKWK", "K KWK", "   K"]
    for j, row in enumerate(rows):
        for i, ch in enumerate(row):
            if ch != " ":
                p.dot(x + i, y + j, K if ch == "K" else WHITE)


@coordinate(1301, 1302, 1303, 1304)
def selection_kind(p, cmd):
    if cmd == 1301:  # points: the ends and corners, one of them taken
        p.poly([(2, 12), (6, 3), (13, 8)], GREY, closed=False)
        for x, y in ((2, 12), (13, 8)):
            p.rect(x - 1, y - 1, x + 1, y + 1, K)
        p.rect(5, 2, 7, 4, BLUE, BLUE)
    elif cmd == 1302:  # one primitive of the figure
        p.rect(2, 2, 8, 8, K)
        p.line(5, 12, 13, 4, BLUE)
        p.line(6, 12, 14, 4, BLUE)
    elif cmd == 1303:  # a whole object in its box
        dashed_rect(p, 2, 2, 13, 12, BLUE)
        p.line(4, 10, 7, 4, K)
        p.line(7, 4, 11, 10, K)
        p.line(4, 10, 11, 10, K)
    else:  # objects held together as one group
        dashed_rect(p, 1, 1, 14, 13, BLUE)
        p.rect(3, 3, 7, 7, K)
        p.ring(10, 9, 2, K)
        p.line(7, 7, 8, 8, BLUE)


def figures(p, c):
    p.rect(2, 2, 6, 5, c)
    p.ring(10, 5, 2, c)
    p.line(3, 12, 12, 9, c)


@coordinate(1312, 1313)
def select_all(p, cmd):
    if cmd == 1312:  # everything taken
        figures(p, BLUE)
    else:  # nothing taken any more
        figures(p, K)
        p.line(9, 9, 13, 13, RED)
        p.line(13, 9, 9, 13, RED)


@coordinate(1309, 1311, 1314)
def selection_shape(p, cmd):
    if cmd == 1309:  # one element clicked
        p.line(1, 3, 14, 3, BLUE)
        cursor(p, 6, 4)
    elif cmd == 1311:  # a dragged rectangle
        dashed_rect(p, 2, 2, 10, 8, K)
        cursor(p, 9, 4)
    else:  # a polygon clicked point by point
        pts = [(2, 3), (12, 2), (9, 7), (13, 12), (3, 11)]
        p.poly(pts, K)
        p.marks(*pts)


@coordinate(1319)
def scan_range(p, cmd):
    # what the rectangle's edge crosses is taken as well
    dashed_rect(p, 1, 3, 9, 11, K)
    p.line(4, 7, 14, 7, BLUE)
    p.ring(11, 11, 2, BLUE)
    p.ring(5, 7, 0, BLUE)


@coordinate(1321)
def free_point(p, cmd):
    # no snapping: the cross-hair's point as it is
    p.line(7, 2, 7, 12, K)
    p.line(2, 7, 12, 7, K)
    p.dot(7, 7, GROUND)
    p.dot(8, 7, RED)
    p.dot(6, 7, RED)
    p.dot(7, 8, RED)
    p.dot(7, 6, RED)


@coordinate(1322, 1323, 1325, 1326)
def on_a_line(p, cmd):
    if cmd == 1322:  # end point
        p.line(2, 12, 11, 3, K)
        snap(p, 12, 2)
    elif cmd == 1323:  # middle point
        p.line(1, 10, 14, 10, K)
        for x in (1, 14):
            p.line(x, 8, x, 12, K)
        snap(p, 7, 10)
        p.dashed(7, 2, 7, 7, GREY, 1, 1)
    elif cmd == 1325:  # nearest point on the line
        p.line(1, 11, 14, 11, K)
        p.ring(9, 3, 1, K)
        p.dashed(9, 5, 9, 9, GREY, 1, 1)
        snap(p, 9, 11)
    else:  # division points
        p.line(1, 8, 14, 8, K)
        for x in (1, 14):
            p.line(x, 6, x, 10, K)
        for x in (5, 10):
            snap(p, x, 8)
        p.text("3", DBLUE, 1, 6)


@coordinate(1324, 1329)
def crossings(p, cmd):
    if cmd == 1324:  # where two lines cross
        p.line(2, 12, 12, 2, K)
        p.line(2, 2, 12, 12, K)
        snap(p, 7, 7)
    else:  # where two chosen elements would meet, drawn on
        p.line(1, 12, 5, 8, K)
        p.line(13, 13, 10, 9, K)
        p.dashed(6, 7, 7, 6, GREY, 1, 1)
        p.dashed(9, 8, 8, 6, GREY, 1, 1)
        snap(p, 8, 4)
        p.text("2", DBLUE, 1, 1)


@coordinate(1328, 705, 706)
def grid(p, cmd):
    c = GREY if cmd == 706 else K
    for y in range(2, 14, 3):
        for x in range(2, 15, 3):
            p.dot(x, y, c)
    if cmd == 1328:  # picking on the grid
        snap(p, 8, 8)
    elif cmd == 705:  # its spacing set
        p.line(2, 12, 11, 12, BLUE)
        arrow(p, 2, 12, -1, 0, BLUE, 1)
        arrow(p, 11, 12, 1, 0, BLUE, 1)
        for x in (2, 11):
            p.line(x, 10, x, 13, BLUE)
    else:  # released
        p.line(2, 2, 13, 12, RED)
        p.line(3, 2, 14, 12, RED)


@coordinate(1327)
def offset(p, cmd):
    # a given distance away from the picked point
    p.rect(2, 11, 4, 13, K, K)
    p.dashed(4, 10, 10, 4, BLUE, 1, 1)
    arrow(p, 10, 4, 1, -1, BLUE)
    snap(p, 12, 2)


@coordinate(1331, 1332)
def mirror(p, cmd):
    flag = [(0, 0), (0, 5), (4, 5)]
    if cmd == 1331:  # left and right swapped about a vertical axis
        p.dashed(7, 1, 7, 13, GREY, 2, 1)
        p.poly([(5 - x, 4 + y) for x, y in flag], K, K)
        p.poly([(9 + x, 4 + y) for x, y in flag], BLUE, BLUE)
    else:  # top and bottom swapped about a level axis
        p.dashed(1, 7, 14, 7, GREY, 2, 1)
        p.poly([(5 + y, 5 - x) for x, y in flag], K, K)
        p.poly([(5 + y, 9 + x) for x, y in flag], BLUE, BLUE)


@coordinate(1341)
def level_plumb(p, cmd):
    p.line(2, 7, 13, 7, BLUE)
    p.line(7, 2, 7, 12, BLUE)
    for d in DIRECTIONS[::2]:
        arrow(p, 7 + d[0] * 6, 7 + d[1] * 5, d[0], d[1], BLUE)


@coordinate(1342, 719)
def angles(p, cmd):
    if cmd == 1342:  # the pointer kept on a line at a fixed angle
        p.line(2, 12, 14, 12, K)
        p.line(2, 12, 10, 4, BLUE)
        p.circle(2, 12, 6, K, 0, 45)
        p.line(11, 1, 11, 5, K)
        p.line(9, 3, 13, 3, K)
    else:  # the angle of a picked element handed to the command
        p.line(2, 12, 14, 12, GREY)
        p.line(2, 12, 12, 2, K)
        p.circle(2, 12, 8, BLUE, 0, 45)
        snap(p, 9, 5)


@coordinate(1351, 1352, 1353, 1354)
def preset_angle(p, cmd):
    # the angle in digits over an arrow pointing that way
    degrees = {1351: 0, 1352: 90, 1353: 180, 1354: 270}[cmd]
    p.text(str(degrees), DBLUE, 1)
    dx, dy = {0: (1, 0), 90: (0, -1), 180: (-1, 0), 270: (0, 1)}[degrees]
    if dy == 0:
        p.line(2, 10, 13, 10, K)
        arrow(p, 13 if dx > 0 else 2, 10, dx, 0, K)
    else:
        p.line(7, 7, 7, 13, K)
        arrow(p, 7, 7 if dy < 0 else 13, 0, dy, K)


def screen(p):
    """A small display: the view whose place is kept."""
    p.rect(2, 1, 13, 10, K, WHITE)
    p.line(6, 11, 9, 11, K)
    p.line(4, 12, 11, 12, K)


@coordinate(1364, 1361, 1362, 1363, 1366)
def stored_view(p, cmd):
    screen(p)
    if cmd == 1364:  # keep the view: an arrow into the display
        p.line(7, 2, 7, 7, RED)
        p.line(8, 2, 8, 7, RED)
        arrow(p, 7, 8, 0, 1, RED)
        arrow(p, 8, 8, 0, 1, RED)
    else:
        p.text(str({1361: 1, 1362: 2, 1363: 3, 1366: 4}[cmd]), DBLUE, 3)


# Short labels for the commands drawn without a figure.
LABELS = {169: "?", 99: " "}

MAIN = [103, 131, 713, 210, 219, 300, 330, 340, 370, 381, 500, 520, 601, 714, 803, 804, 211, 212, 1001]
COORDINATE = [1301, 1302, 1303, 1304, 1312, 1309, 1311, 1314, 1319, 1313, 1321, 1322, 1324, 1323, 1328, 1325,
              1326, 1329, 1327, 705, 1331, 1332, 1341, 1342, 706, 1351, 1352, 1353, 1354, 719, 1364, 1361, 1362,
              1363, 1366]
GROUPS = [213, 214, 215, 216, 217, 218, 220, 222, 301, 311, 312, 314, 313, 317, 315, 316, 321, 322, 331, 332,
          333, 334, 341, 342, 343, 344, 345, 346, 347, 348, 371, 372, 373, 374, 376, 377, 378, 375, 502, 501, 503,
          504, 505, 506, 544, 507, 509, 511, 512, 513, 514, 516, 517, 518, 519, 563, 521, 522, 523, 525, 524, 541,
          542, 543, 602, 603, 604, 606, 605, 607, 608, 609]


def picture(cmd):
    p = drawn(cmd)
    if p:
        return p
    p = Pic()
    label = LABELS.get(cmd, str(cmd % 1000))
    if cmd == 99:
        return p  # an empty slot
    p.text(label, K)
    if cmd not in LABELS:
        # Group-bar commands: the hundreds as a coloured mark above the number.
        p.line(2, 1, 13, 1, [K, RED, DGREEN, BLUE, DMAG, DRED, DCYAN][(cmd // 100) % 7])
    return p


def strip(pics):
    """Pictures side by side in one bitmap (a tool bar's image list)."""
    w = W * len(pics)
    stride = (w // 2 + 3) // 4 * 4
    rows = b""
    for y in range(H - 1, -1, -1):
        px = [pic.p[y][x] for pic in pics for x in range(W)]
        row = bytes((px[x] << 4) | px[x + 1] for x in range(0, w, 2))
        rows += row + b"\0" * (stride - len(row))
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, w, H, 1, 4, 0, len(rows), 2835, 2835, 16, 0)
    off = 14 + len(info) + len(pal)
    return b"BM" + struct.pack("<IHHI", off + len(rows), 0, 0, off) + info + pal + rows


def cut():
    """Scissors: two blades crossing above two rings."""
    p = Pic()
    p.line(5, 1, 9, 9, K)
    p.line(10, 1, 6, 9, K)
    p.circle(4, 11, 2, K)
    p.circle(11, 11, 2, K)
    return p


def copy():
    """Two written pages, one over the other."""
    p = Pic()
    p.rect(1, 1, 8, 10, K, WHITE)
    p.rect(6, 4, 14, 13, K, WHITE)
    for y in (3, 5, 7):
        p.line(3, y, 5, y, GREY)
    for y in (6, 8, 10):
        p.line(8, y, 12, y, DBLUE)
    return p


def paste():
    """A page laid on a clipboard."""
    p = Pic()
    p.rect(1, 2, 11, 14, K, DYEL)
    p.rect(4, 1, 8, 3, K, GREY)
    p.rect(6, 5, 14, 13, K, WHITE)
    for y in (7, 9, 11):
        p.line(8, y, 12, y, DBLUE)
    return p


def about():
    p = Pic()
    p.circle(7, 7, 6, DBLUE)
    p.text("?", DBLUE)
    return p


def main():
    ids = sorted(set(MAIN + COORDINATE + GROUPS + [99, 169]))
    lines = ["// The tool bars' button pictures, one per command id (written by",
             "// buttons/draw.py; draw them again there).", ""]
    for cmd in ids:
        with open(os.path.join(HERE, "%d.bmp" % cmd), "wb") as f:
            f.write(picture(cmd).bmp())
        lines.append('bitmap %d "buttons/%d.bmp"' % (cmd, cmd))
    # The tool bar of in-place editing: cut, copy, paste and the about box.
    with open(os.path.join(HERE, "inplace.bmp"), "wb") as f:
        f.write(strip([cut(), copy(), paste(), about()]))
    lines += ["", "// The tool bar of in-place editing (its pictures in bitmap 4).",
              "toolbar 4 16 15 { button 57635 button 57634 button 57637 separator button 57664 }",
              'bitmap 4 "buttons/inplace.bmp"']
    with open(os.path.join(HERE, "..", "buttons.rc"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
