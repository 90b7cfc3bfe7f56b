#!/usr/bin/python3
"""Writes trim_oracle.inc: trims whose new ends come from ezdxf's own
intersections (run with the system python that has python3-ezdxf)."""
import math
import random

from ezdxf.math import ConstructionCircle, ConstructionLine, Vec2, intersection_line_line_2d

rng = random.Random(45)
rows = []


def ccw(a0, a1):
    d = a1 - a0
    while d < 0:
        d += 2 * math.pi
    while d >= 2 * math.pi:
        d -= 2 * math.pi
    return d


def side(e1, e2, p):
    return (e2.x - e1.x) * (p.y - e1.y) - (e2.y - e1.y) * (p.x - e1.x) > 0


# Lines crossing a cutting line: the part on the pick's side stays.
while len([r for r in rows if r[1] == 2 and r[0] == 2]) < 20:
    e1 = Vec2(rng.uniform(-500, 500), rng.uniform(-500, 500))
    e2 = Vec2(rng.uniform(-500, 500), rng.uniform(-500, 500))
    a = Vec2(rng.uniform(-500, 500), rng.uniform(-500, 500))
    b = Vec2(rng.uniform(-500, 500), rng.uniform(-500, 500))
    if (e2 - e1).magnitude < 50 or (b - a).magnitude < 50:
        continue
    x = intersection_line_line_2d((e1, e2), (a, b), virtual=True)
    if x is None or not (0.1 < (x - a).magnitude / (b - a).magnitude < 0.9):
        continue
    if abs((b - a).normalize().det((e2 - e1).normalize())) < 0.2:
        continue
    if (x - a).magnitude > (b - a).magnitude or (x - b).magnitude > (b - a).magnitude:
        continue
    t = rng.choice([0.05, 0.95])
    p = a.lerp(b, t)
    want = (a, x) if t < 0.5 else (b, x)
    rows.append((2, 2, [e1.x, e1.y, e2.x, e2.y], [a.x, a.y, b.x, b.y], p, [want[0].x, want[0].y, want[1].x, want[1].y]))

# Chords of a cutting circle picked outside it: the outer part on the pick's side stays.
while len([r for r in rows if r[0] == 4]) < 10:
    c = Vec2(rng.uniform(-300, 300), rng.uniform(-300, 300))
    r = rng.uniform(50, 300)
    a = c + Vec2.from_angle(rng.uniform(0, 2 * math.pi), r * rng.uniform(1.3, 2))
    b = c + Vec2.from_angle(rng.uniform(0, 2 * math.pi), r * rng.uniform(1.3, 2))
    pts = ConstructionCircle(c, r).intersect_line(ConstructionLine(a, b))
    if len(pts) != 2:
        continue
    pts = sorted(pts, key=lambda q: (q - a).magnitude)
    if (pts[1] - a).magnitude > (b - a).magnitude or (pts[0] - pts[1]).magnitude < 20:
        continue
    if rng.random() < 0.5:
        p, want = a.lerp(pts[0], 0.5), (a, pts[0])
    else:
        p, want = b.lerp(pts[1], 0.5), (pts[1], b)
    rows.append((4, 2, [c.x, c.y, r, 0], [a.x, a.y, b.x, b.y], p, [want[0].x, want[0].y, want[1].x, want[1].y]))

# Arcs crossed once by a cutting line: the end on the pick's side stays.
while len([r for r in rows if r[1] == 5]) < 10:
    c = Vec2(rng.uniform(-300, 300), rng.uniform(-300, 300))
    r = rng.uniform(50, 300)
    a0 = rng.uniform(0, 2 * math.pi)
    sw = rng.uniform(1.0, 3.0)
    s, e = c + Vec2.from_angle(a0, r), c + Vec2.from_angle(a0 + sw, r)
    m = c + Vec2.from_angle(a0 + sw * rng.uniform(0.3, 0.7), r)
    d = Vec2.from_angle(rng.uniform(0, math.pi), 1)
    e1, e2 = m - d * 1000, m + d * 1000
    pts = ConstructionCircle(c, r).intersect_line(ConstructionLine(e1, e2))
    on = [q for q in pts if ccw(a0, (q - c).angle) <= sw]
    if len(pts) != 2 or len(on) != 1:
        continue
    x = on[0]
    ax = ccw(a0, (x - c).angle)
    if ax < 0.2 or sw - ax < 0.2:
        continue
    near_end = rng.random() < 0.5
    p = c + Vec2.from_angle(a0 + (ax + sw) / 2 if near_end else a0 + ax / 2, r)
    want = (x, e) if near_end else (s, x)
    rows.append((2, 5, [e1.x, e1.y, e2.x, e2.y], [c.x, c.y, r, a0, a0 + sw, sw], p,
                 [want[0].x, want[0].y, want[1].x, want[1].y]))

with open(__file__.replace("trim_oracle.py", "trim_oracle.inc"), "w") as out:
    out.write("// Written by trim_oracle.py from ezdxf's intersections: edge kind, element kind,\n")
    out.write("// edge data, element data, pick, and the new start and end points.\n")
    for ek, k, edge, elem, p, want in rows:
        f = lambda v: ", ".join("%.10f" % x for x in v)
        out.write("{%d, %d, {%s}, {%s}, {%s}, {%s}},\n" % (ek, k, f(edge), f(elem), f([p.x, p.y]), f(want)))
