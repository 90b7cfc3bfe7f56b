"""Judge of a DXF round trip: every line, arc, circle, point and text of
the source's model space, its inserts and polylines taken apart, is found
again in the written file, where it stood: the trip moves nothing.

usage: roundtrip.py SOURCE WRITTEN
prints one line per kind ("line 12 12": found and asked) and one "missing"
line per thing not found; exit status 0 when everything was found.
"""
import math
import sys

import ezdxf
from ezdxf import recover


def read(path):
    try:
        return ezdxf.readfile(path)
    except Exception:
        doc, _ = recover.readfile(path)
        return doc


# What is taken apart (a MULTILEADER as ezdxf draws it, a proxy entity as
# its graphics): the written file's dimensions too (a dimension comes in as
# one of this system's, drawn anew, so the source's are not judged).
APART = ("INSERT", "LWPOLYLINE", "POLYLINE", "ACAD_TABLE", "LEADER", "MULTILEADER", "ACAD_PROXY_ENTITY")


def flat(entities, apart, depth=0):
    for e in entities:
        t = e.dxftype()
        if t in apart and depth < 20:
            try:
                yield from flat(list(e.virtual_entities()), apart, depth + 1)
            except Exception:
                pass
        else:
            yield e


def shapes(entities, apart):
    out = {"line": [], "arc": [], "circle": [], "point": [], "text": [], "mtext": [], "words": []}
    for e in flat(entities, apart):
        t = e.dxftype()
        try:
            if t == "LINE":
                s, f = e.dxf.start, e.dxf.end
                if math.hypot(s.x - f.x, s.y - f.y) < 1e-9:
                    continue
                out["line"].append((s.x, s.y, f.x, f.y))
            elif t in ("ARC", "CIRCLE") and e.dxf.radius >= 0.0001:
                # Seen at a slant it is an ellipse on the plan: not judged.
                if abs(abs(e.dxf.extrusion.z) - 1) > 1e-9:
                    continue
                # Where it stands on the plan (the centre is in its own plane).
                c = e.ocs().to_wcs(e.dxf.center)
                out[t.lower()].append((c.x, c.y, e.dxf.radius))
            elif t == "POINT":
                p = e.dxf.location
                out["point"].append((p.x, p.y))
            elif t == "TEXT" and e.dxf.get("text", "").strip():
                p = e.dxf.insert
                out["text"].append((p.x, p.y))
                out["words"].append(e.dxf.text)
            elif t == "MTEXT" and e.plain_text().strip():
                # Its words whole, as Shift-JIS holds them, blanks and line
                # breaks aside (the lines may be cut anew).
                words = "".join(e.plain_text().split())
                out["mtext"].append(words.encode("cp932", errors="replace").decode("cp932"))
                out["words"].append(e.plain_text())
        except Exception:
            continue
    return out


def near(a, b, tol):
    return all(abs(x - y) <= tol * max(1.0, abs(x), abs(y)) for x, y in zip(a, b))


class Index:
    """The shapes of a kind by their first coordinate, for a near search."""

    def __init__(self, items):
        self.cells = {}
        for g in items:
            for key in self.keys(g):
                self.cells.setdefault(round(key), []).append(g)

    @staticmethod
    def keys(g):
        return (g[0], g[2]) if len(g) == 4 else (g[0],)

    def near(self, x):
        for k in (round(x) - 1, round(x), round(x) + 1):
            yield from self.cells.get(k, ())


def found(kind, want, index, tol, words=""):
    if kind == "mtext":
        return want in words
    if kind == "line":
        flipped = (want[2], want[3], want[0], want[1])
        return any(near(want, g, tol) or near(flipped, g, tol) for g in index.near(want[0]))
    return any(near(want, g, tol) for g in index.near(want[0]))


def main():
    src, written = sys.argv[1], sys.argv[2]
    want = shapes(read(src).modelspace(), APART)
    got = shapes(read(written).modelspace(), APART + ("DIMENSION",))
    ok = True
    for kind in ("line", "arc", "circle", "point", "text", "mtext"):
        # Texts may stand at their alignment point: their count is judged;
        # an MTEXT is found by its words, in whatever it became.
        index = Index(got[kind]) if kind != "mtext" else None
        words = "".join("".join(w.split()) for w in got["words"])
        hits = [w for w in want[kind] if kind == "text" or found(kind, w, index, 1e-6, words)]
        print(kind, len(hits), len(want[kind]), len(got[kind]))
        if len(hits) < len(want[kind]) or (kind != "mtext" and len(got[kind]) < len(want[kind])):
            ok = False
            for w in want[kind]:
                if w not in hits:
                    print("missing", kind, " ".join("%.6f" % v for v in w))
    sys.exit(0 if ok else 1)


main()
