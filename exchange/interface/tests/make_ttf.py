#!/usr/bin/python3
"""TrueType fixtures by fontTools, and fontTools' reading of a font.

make_ttf.py build small|many|nomap OUT
  small: cmaps of formats 0 and 4, five glyphs: an empty .notdef and space,
         "A" (two contours, first points (100, 0) and (150, 20)), "B", and
         "C", a composite of A (offset 10, 20) and B (offset 300, -5, x scale
         0.5, y scale 0.75); code 300 is in the format-4 map only.
  many:  the same maps over 300 glyphs; code 300 maps to the last glyph,
         whose advance is 777.
  nomap: only a format-6 map.
  crowded: the small font with "P", one contour of 30000 points, "D" a
         composite of P twice (60000 points) and "E" of P three times (90000).
make_ttf.py dump FONT CODE...
  one line per code whose glyph is simple or empty:
  "code advance lsb contours [ends e,e,...] [steps x:y:on,...]"
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable


def outline(points_list):
    pen = TTGlyphPen(None)
    for pts in points_list:
        pen.moveTo(pts[0])
        for p in pts[1:]:
            pen.lineTo(p)
        pen.closePath()
    return pen.glyph()


def build(kind, out):
    order = [".notdef", "space", "A", "B", "C"]
    if kind == "many":
        order += ["g%d" % i for i in range(len(order), 300)]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    glyphs = {n: TTGlyphPen(None).glyph() for n in order}
    glyphs["A"] = outline([[(100, 0), (150, 20), (150, 100)], [(200, 0), (260, 0), (230, 50)]])
    glyphs["B"] = outline([[(0, 0), (40, 0), (40, 40), (0, 40)]])
    pen = TTGlyphPen(glyphs)
    pen.addComponent("A", (1, 0, 0, 1, 10, 20))
    pen.addComponent("B", (0.5, 0, 0, 0.75, 300, -5))
    glyphs["C"] = pen.glyph()
    if kind == "crowded":
        order += ["P", "D", "E"]
        fb.setupGlyphOrder(order)
        glyphs["P"] = outline([[(i % 7, i % 5) for i in range(30000)]])
        for name, parts in (("D", ["P", "P"]), ("E", ["P", "P", "P"])):
            pen = TTGlyphPen(glyphs)
            for part in parts:
                pen.addComponent(part, (1, 0, 0, 1, 0, 0))
            glyphs[name] = pen.glyph()
        # E has more points than maxp can count: left as set up.
        fb.font.recalcBBoxes = False
    fb.setupGlyf(glyphs)
    metrics = {n: (500, 0) for n in order}
    metrics["A"] = (600, 100)
    metrics["C"] = (650, 10)
    if kind == "many":
        metrics[order[-1]] = (777, 0)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    cmap = {32: "space", 65: "A", 66: "B", 67: "C", 300: order[-1] if kind == "many" else "B"}
    if kind == "crowded":
        cmap.update({68: "D", 69: "E", 80: "P"})
    fb.setupCharacterMap(cmap)
    fb.setupNameTable({"familyName": "Fixture", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    tables = fb.font["cmap"].tables
    if kind == "nomap":
        six = CmapSubtable.newSubtable(6)
        six.platformID, six.platEncID, six.language = 1, 0, 0
        six.cmap = {65: "A"}
        fb.font["cmap"].tables = [six]
    else:
        zero = CmapSubtable.newSubtable(0)
        zero.platformID, zero.platEncID, zero.language = 1, 0, 0
        zero.cmap = {c: g for c, g in cmap.items() if c < 256}
        tables.insert(0, zero)
    fb.save(out)


def dump(path, codes):
    f = TTFont(path)
    best = f.getBestCmap()
    glyf, hmtx = f["glyf"], f["hmtx"]
    for code in codes:
        name = best.get(code, ".notdef")
        g = glyf[name]
        if g.isComposite():
            continue
        adv, lsb = hmtx[name]
        if g.numberOfContours == 0:
            print(f"{code} {adv} {lsb} 0")
            continue
        coords, ends, flags = g.getCoordinates(glyf)
        steps, px, py = [], 0, 0
        for (x, y), fl in zip(coords, flags):
            steps.append(f"{x - px}:{y - py}:{fl & 1}")
            px, py = x, y
        print(f"{code} {adv} {lsb} {g.numberOfContours} ends {','.join(map(str, ends))} steps {','.join(steps)}")


if __name__ == "__main__":
    if sys.argv[1] == "build":
        build(sys.argv[2], sys.argv[3])
    else:
        dump(sys.argv[2], [int(c) for c in sys.argv[3:]])
