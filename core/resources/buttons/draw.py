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

    def text(self, s, c, y=5):
        width = len(s) * 4 - 1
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


# Short labels for the commands of the coordinate box and a few others.
LABELS = {
    1301: "P", 1302: "PR", 1303: "OB", 1304: "GR", 1312: "ALL", 1309: "1", 1311: "RC", 1314: "PG", 1319: "SC",
    1313: "CLR", 1321: "-", 1322: "END", 1324: "X", 1323: "MID", 1328: "GRD", 1325: "ON", 1326: "DIV",
    1329: "X2", 1327: "OFS", 705: "G+", 1331: "LR", 1332: "UD", 1341: "HV", 1342: "ANG", 706: "G-",
    1351: "0", 1352: "90", 1353: "180", 1354: "270", 719: "A?", 1364: "M", 1361: "1", 1362: "2", 1363: "3",
    1366: "4", 169: "?", 99: " ",
}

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
    if cmd in COORDINATE:
        p.rect(0, 0, 15, 14, GREY)
    p.text(label, DBLUE if cmd in COORDINATE else K)
    if cmd not in COORDINATE and cmd not in LABELS:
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
