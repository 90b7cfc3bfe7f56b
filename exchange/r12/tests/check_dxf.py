#!/usr/bin/python3
"""Reads a DXF file that the library wrote with ezdxf, audits it, and prints
ezdxf's reading in the form of make_dxf.py: first "AUDIT n" (the errors
ezdxf's audit finds), one line per error, then the header and table lines.

usage: check_dxf.py FILE.dxf [entities]

With "texts" it prints the header's code page ("CODEPAGE name"), "AUDIT n",
then each layer's name ("L") and each model-space TEXT's value ("T") as
ezdxf decoded them, in UTF-8 hexadecimal.

With "entities" it prints instead: "AUDIT n", "RECOVER n" (what
ezdxf.recover had to fix; text files only), one "B name count" line per block and one
"E type layer" line per model-space entity (POLYLINE vertices and INSERT
attributes as "V" and "A" lines after their owner).
"""
import os
import sys

import ezdxf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_dxf import dump  # noqa: E402


def entities(path):
    from ezdxf import recover

    doc = ezdxf.readfile(path)
    print("AUDIT", len(doc.audit().errors))
    # ezdxf.recover reads text DXF only.
    if not open(path, "rb").read(22).startswith(b"AutoCAD Binary DXF"):
        _, fixed = recover.readfile(path)
        print("RECOVER", len(fixed.fixes))
        for f in fixed.fixes:
            print("F", f.code, f.message)
    for b in doc.blocks:
        print("B", b.name, len(list(b)))
    for e in doc.modelspace():
        print("E", e.dxftype(), e.dxf.layer)
        if e.dxftype() == "POLYLINE":
            for v in e.vertices:
                print("V", " ".join("%g" % c for c in v.dxf.location))
        if e.dxftype() == "INSERT":
            for a in e.attribs:
                print("A", a.dxf.tag, a.dxf.text)


def texts(path):
    doc = ezdxf.readfile(path)
    print("CODEPAGE", doc.header.get("$DWGCODEPAGE", ""))
    print("AUDIT", len(doc.audit().errors))
    for layer in doc.layers:
        print("L", layer.dxf.name.encode("utf-8").hex())
    for e in doc.modelspace().query("TEXT"):
        print("T", e.dxf.text.encode("utf-8").hex())


def main():
    if len(sys.argv) > 2 and sys.argv[2] == "texts":
        texts(sys.argv[1])
        return
    if len(sys.argv) > 2 and sys.argv[2] == "entities":
        entities(sys.argv[1])
        return
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    print("AUDIT", len(auditor.errors))
    for e in auditor.errors:
        print("E", e.code, e.message)
    dump(sys.argv[1])


if __name__ == "__main__":
    main()
