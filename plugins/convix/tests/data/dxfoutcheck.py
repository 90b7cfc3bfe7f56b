"""Judges a DXF file the converter wrote, as ezdxf reads it.

check FILE: opens the file (ezdxf.readfile with cp932 for AC1009, else
ezdxf.recover), audits it and prints one line a finding:
  version V               (as the file names it)
  audit CODE MESSAGE      (every error and fix of the recovery and the audit)
  layer NAME LINETYPE     (the LAYER table)
  layer-linetype-undefined NAME LINETYPE (a layer's line type no LTYPE holds)
  handle-clash HANDLE     (a handle given twice, as ezdxf's tag loader reads
                           the file)
  block NAME COUNT        (each block but the layouts, with its entities)
  entity TYPE LAYER       (model space, in file order)
  geometry X Y            (every vertex of the model space, blocks inserted,
                           rounded to 0.01, sorted)
"""
import sys

import ezdxf
from ezdxf import recover


def open_file(path):
    """The document, the version the file names and what recovering it mended."""
    with open(path, "rb") as f:
        head = f.read(200)
    version = head.split(b"$ACADVER")[1].split()[1].decode() if b"$ACADVER" in head else "?"
    if version == "AC1009":
        return ezdxf.readfile(path, encoding="cp932"), version, []
    doc, auditor = recover.readfile(path)
    return doc, version, auditor.errors + auditor.fixes


def points(e, out):
    t = e.dxftype()
    if t == "LINE":
        out += [e.dxf.start, e.dxf.end]
    elif t == "POLYLINE":
        out += [v.dxf.location for v in e.vertices]
    elif t in ("CIRCLE", "ARC"):
        out.append(e.dxf.center)
    elif t == "POINT":
        out.append(e.dxf.location)
    elif t == "TEXT":
        out.append(e.dxf.insert)
    elif t in ("INSERT", "DIMENSION"):
        try:
            for v in e.virtual_entities():
                points(v, out)
        except Exception as x:  # a block that cannot be expanded
            print("expand-error", t, x)


def clashes(path):
    """The handles (group 5 and 105) that stand more than once in the file."""
    from ezdxf.lldxf.tagger import ascii_tags_loader

    seen, twice = set(), []
    with open(path, encoding="cp932", errors="replace") as f:
        for tag in ascii_tags_loader(f):
            if tag.code in (5, 105):
                handle = tag.value.upper()
                if handle in seen:
                    twice.append(handle)
                seen.add(handle)
    return twice


def check(path):
    doc, version, recovered = open_file(path)
    print("version", version)
    auditor = doc.audit()
    for entry in recovered + auditor.errors + auditor.fixes:
        print("audit", entry.code, entry.message)
    for layer in doc.layers:
        print("layer", layer.dxf.name, layer.dxf.linetype)
        if layer.dxf.linetype not in doc.linetypes:
            print("layer-linetype-undefined", layer.dxf.name, layer.dxf.linetype)
    for handle in clashes(path):
        print("handle-clash", handle)
    for block in doc.blocks:
        if block.name.lower().startswith("*model_space") or block.name.lower().startswith("*paper_space"):
            continue
        print("block", block.name, len(block))
    msp = doc.modelspace()
    pts = []
    for e in msp:
        print("entity", e.dxftype(), e.dxf.layer)
        points(e, pts)
    for p in sorted((round(p[0], 2), round(p[1], 2)) for p in pts):
        print("geometry", p[0], p[1])


if __name__ == "__main__":
    if sys.argv[1] == "check":
        check(sys.argv[2])
