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

structure FILE: judges a file of the R13 form by what AutoCAD needs of
one, from the file's own tags (ezdxf's tag loader), and prints one line a
fault found ("structure ..."): the sections, the header's seed above every
handle, the nine tables with the records readers look for, each record's
handle (105 for DIMSTYLE) first and its table as its owner (330) with the
two markers, a record for each block and a block for each record, every
entity's handle first, its owner its block's record (the model space's in
ENTITIES, its POLYLINE's for a VERTEX or SEQEND) and its AcDbEntity marker
before its layer, the root dictionary owning ACAD_GROUP, handles unique and
every owner one of them. Then ezdxf.readfile and its audit: "audit CODE
MESSAGE" for every error and fix, "log MESSAGE" for what the loader had to
make (the root dictionary, the group dictionary) or warned of; "entities N"
for the model space's count last.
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


TABLES = ["VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE", "BLOCK_RECORD"]
NEEDED = {"VPORT": ["*ACTIVE"], "LTYPE": ["BYBLOCK", "BYLAYER", "CONTINUOUS"], "LAYER": ["0"], "STYLE": ["STANDARD"],
          "APPID": ["ACAD"], "DIMSTYLE": ["STANDARD"], "BLOCK_RECORD": ["*MODEL_SPACE", "*PAPER_SPACE"]}


def records(path):
    """The file's records: (section, type, [(code, value)]) in file order."""
    from ezdxf.lldxf.tagger import ascii_tags_loader

    out, section = [], None
    with open(path, encoding="cp932", errors="replace") as f:
        for tag in ascii_tags_loader(f):
            if tag.code == 0:
                out.append([section, tag.value, []])
            elif out:
                out[-1][2].append((tag.code, tag.value))
                if out[-1][1] == "SECTION" and tag.code == 2:
                    section = out[-1][0] = tag.value
    return out


def first(groups, code):
    return next((v for c, v in groups if c == code), None)


def structure(path):
    faults = []
    recs = records(path)
    sections = [first(g, 2) for _, t, g in recs if t == "SECTION"]
    if sections != ["HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"]:
        faults.append("sections " + " ".join(map(str, sections)))
    handles, owners = {}, []
    for section, t, g in recs:
        if t in ("SECTION", "ENDSEC", "ENDTAB", "EOF") or section in ("HEADER", "CLASSES"):
            continue
        code = 105 if t == "DIMSTYLE" else 5
        at = 1 if t == "TABLE" else 0  # a table's name comes before its handle
        if len(g) <= at or g[at][0] != code:
            faults.append(f"handle-not-first {t} {first(g, 2)}")
        h = first(g, code)
        if h is None:
            continue
        if h.upper() in handles:
            faults.append("handle-twice " + h)
        handles[h.upper()] = (t, first(g, 2))
    # The header's seed.
    header = [g for s_, t, g in recs if s_ == "HEADER" and t == "SECTION"]
    flat = header[0] if header else []
    seed = next((flat[i + 1][1] for i in range(len(flat) - 1) if flat[i] == (9, "$HANDSEED")), None)
    if seed is None or any(int(h, 16) >= int(seed, 16) for h in handles):
        faults.append(f"handseed {seed}")
    # Tables and their records.
    tables, table, names = {}, None, {}
    for section, t, g in recs:
        if section != "TABLES":
            continue
        if t == "TABLE":
            table = first(g, 2)
            tables[table] = first(g, 5)
            names[table] = []
            if first(g, 100) != "AcDbSymbolTable" or first(g, 330) != "0":
                faults.append("table-head " + str(table))
            continue
        if t in ("ENDTAB", "SECTION", "ENDSEC") or table is None:
            continue
        if t != table:
            faults.append(f"record {t} in {table}")
        names[table].append(str(first(g, 2)).upper())
        markers = [v for c, v in g if c == 100]
        if first(g, 330) != tables[table] or len(markers) < 2 or markers[0] != "AcDbSymbolTableRecord":
            faults.append(f"record-head {t} {first(g, 2)}")
    for name in TABLES:
        if name not in tables:
            faults.append("no-table " + name)
        for need in NEEDED.get(name, []):
            if need not in names.get(name, []):
                faults.append(f"no-record {name} {need}")
    if list(tables) != TABLES:
        faults.append("table-order " + " ".join(tables))
    record_of = {}
    for section, t, g in recs:
        if section == "TABLES" and t == "BLOCK_RECORD":
            record_of[str(first(g, 2)).upper()] = first(g, 5)
    # Blocks and entities: owners and markers.
    block_owner, parent, blocks = None, None, []
    for section, t, g in recs:
        if section not in ("BLOCKS", "ENTITIES") or t in ("SECTION", "ENDSEC", "EOF"):
            continue
        owner = first(g, 330)
        if t == "BLOCK":
            name = str(first(g, 2)).upper()
            blocks.append(name)
            block_owner = record_of.get(name)
            if block_owner is None:
                faults.append("block-without-record " + name)
        want = block_owner if section == "BLOCKS" else record_of.get("*MODEL_SPACE")
        if t in ("VERTEX", "SEQEND"):
            want = parent
        if t == "POLYLINE":
            parent = first(g, 5)
        if owner is None or owner != want:
            faults.append(f"owner {t} {first(g, 5)} {owner} not {want}")
        codes = [c for c, v in g]
        if 100 not in codes or 8 not in codes or codes.index(100) > codes.index(8) or first(g, 100) != "AcDbEntity":
            faults.append(f"entity-marker {t} {first(g, 5)}")
        if t == "ENDBLK":
            block_owner = None
    for name in record_of:
        if name not in blocks:
            faults.append("record-without-block " + name)
    # The objects.
    objs = [(t, g) for s_, t, g in recs if s_ == "OBJECTS" and t not in ("SECTION", "ENDSEC", "EOF")]
    if not objs or objs[0][0] != "DICTIONARY" or first(objs[0][1], 330) != "0":
        faults.append("no-root-dictionary")
    else:
        g = objs[0][1]
        group = next((g[i + 1][1] for i in range(len(g) - 1) if g[i] == (3, "ACAD_GROUP") and g[i + 1][0] == 350), None)
        target = next((og for ot, og in objs if first(og, 5) == group), None)
        if group is None or target is None or first(target, 330) != first(g, 5):
            faults.append("no-group-dictionary")
    for section, t, g in recs:
        for c, v in g:
            if c in (330, 350) and v != "0" and v.upper() not in handles:
                faults.append(f"dangling {t} {c} {v}")
    for f_ in faults:
        print("structure", f_)

    import logging

    seen = []

    class Catch(logging.Handler):
        def emit(self, record):
            text = record.getMessage()
            if record.levelno >= logging.WARNING or "ROOT" in text or "ACAD_GROUP" in text:
                seen.append(text)

    log = logging.getLogger("ezdxf")
    log.setLevel(logging.DEBUG)
    log.addHandler(Catch())
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    for entry in auditor.errors + auditor.fixes:
        print("audit", entry.code, entry.message)
    for text in seen:
        print("log", text)
    print("entities", len(doc.modelspace()))


if __name__ == "__main__":
    if sys.argv[1] == "check":
        check(sys.argv[2])
    elif sys.argv[1] == "structure":
        structure(sys.argv[2])
