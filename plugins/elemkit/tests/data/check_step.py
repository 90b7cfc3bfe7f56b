#!/usr/bin/env python3
"""Judges an IFC file as ISO 10303-21 clear text, by itself (no code of
the writer): the sections in order, the three header entities, every token
(texts with '' and \\X2\\...\\X0\\, enumerations, $, *, lists, typed values),
each #n defined once and in ascending order, every reference resolved, and
the attribute counts of the entities the exchange writes.

usage: check_step.py FILE   -> prints "ok <instances>" or the faults, exit 1
"""
import re
import sys

COUNTS = {
    "IFCWALL": 14, "IFCCOLUMN": 13, "IFCBEAM": 13, "IFCBUILDINGSTOREY": 14, "IFCFLOOR": 14,
    "IFCROOFSLAB": 14, "IFCCOVERING": 13, "IFCDOOR": 11, "IFCWINDOW": 11, "IFCOPENINGELEMENT": 11,
    "IFCBUILDING": 13, "IFCSITE": 15, "IFCPROJECT": 11, "IFCRELCONTAINS": 9, "IFCRELVOIDSELEMENT": 7,
    "IFCRELFILLSELEMENT": 7, "IFCRELCONNECTSELEMENTS": 8, "IFCLOCALPLACEMENT": 3,
    "IFCCONSTRAINEDPLACEMENT": 4, "IFCAXIS2PLACEMENT2D": 2, "IFCAXIS2PLACEMENT3D": 3,
    "IFCCARTESIANPOINT": 1, "IFCDIRECTION": 1, "IFCGRIDAXIS": 5, "IFCGRIDINTERSECTION": 3,
    "IFCCONSTRAINTRELINTERSECTION": 4, "IFCSHAPEREPRESENTATION": 4, "IFCPRODUCTSHAPE": 3,
    "IFCRECTANGLEPROFILEDEF": 4, "IFCBOUNDINGBOX": 4, "IFCATTDRIVENEXTRUDEDSEGMENT": 3,
    "IFCMATERIALLAYERSETUSAGE": 3, "IFCOWNERHISTORY": 5,
}
TOKEN = re.compile(r"""
    (?P<ws>[ \t\r\n]+|/\*.*?\*/)
  | (?P<str>'(?:[^'\\]|''|\\\\|\\X2\\(?:[0-9A-F]{4})+\\X0\\|\\X4\\(?:[0-9A-F]{8})+\\X0\\|\\X\\[0-9A-F]{2}|\\S\\.|\\P[A-I]\\)*')
  | (?P<enum>\.[A-Z_][A-Z0-9_]*\.)
  | (?P<ref>\#[0-9]+)
  | (?P<real>[+-]?[0-9]+\.[0-9]*(?:E[+-]?[0-9]+)?)
  | (?P<int>[+-]?[0-9]+)
  | (?P<kw>[A-Z_][A-Z0-9_]*)
  | (?P<bin>"[0-3][0-9A-F]*")
  | (?P<p>[()=,;$*])
""", re.S | re.X)


def tokens(text, faults):
    pos = 0
    out = []
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m:
            faults.append("bad token at offset %d: %r" % (pos, text[pos:pos + 30]))
            return out
        kind = m.lastgroup
        if kind != "ws":
            out.append((kind, m.group(kind)))
        pos = m.end()
    return out


def parse_params(toks, i, faults, depth=0):
    """Parses '(' ... ')' from toks[i]; returns (list of values, next index)."""
    if toks[i] != ("p", "("):
        raise ValueError("( expected, got %r" % (toks[i],))
    i += 1
    values = []
    if toks[i] == ("p", ")"):
        return values, i + 1
    while True:
        kind, text = toks[i]
        if (kind, text) == ("p", "("):
            v, i = parse_params(toks, i, faults, depth + 1)
            values.append(("list", v))
        elif kind == "kw":
            inner, i = parse_params(toks, i + 1, faults, depth + 1)
            if len(inner) != 1:
                raise ValueError("typed value %s with %d values" % (text, len(inner)))
            values.append(("typed", text, inner[0]))
        elif kind in ("str", "enum", "ref", "real", "int", "bin") or text in ("$", "*"):
            values.append((kind, text))
            i += 1
        else:
            raise ValueError("unexpected %r" % (text,))
        if toks[i] == ("p", ","):
            i += 1
            continue
        if toks[i] == ("p", ")"):
            return values, i + 1
        raise ValueError("neither , nor ) after a value: %r" % (toks[i],))


def refs(values):
    for v in values:
        if v[0] == "ref":
            yield int(v[1][1:])
        elif v[0] == "list":
            yield from refs(v[1])
        elif v[0] == "typed":
            yield from refs([v[2]])


def check(path):
    faults = []
    raw = open(path, "rb").read()
    try:
        text = raw.decode("ascii")
    except UnicodeDecodeError:
        return ["bytes beyond ASCII"], 0
    if "\r" in text:
        faults.append("a line end with CR")
    toks = []
    i = 0

    def expect(seq):
        nonlocal i
        for t in seq:
            if i >= len(toks) or toks[i][1] != t:
                raise ValueError("%s expected at token %d, got %r" % (t, i, toks[i] if i < len(toks) else None))
            i += 1
    # The keywords ISO-10303-21 and END-ISO-10303-21 hold dashes: taken by text.
    if not text.lstrip().startswith("ISO-10303-21;"):
        return ["the file does not begin with ISO-10303-21;"], 0
    body = text.lstrip()[len("ISO-10303-21;"):]
    if not body.rstrip().endswith("END-ISO-10303-21;"):
        faults.append("the file does not end with END-ISO-10303-21;")
    body = body.rstrip()[:-len("END-ISO-10303-21;")]
    toks = tokens(body, faults)
    if faults:
        return faults, 0
    try:
        expect(["HEADER", ";"])
        header = []
        while toks[i] != ("kw", "ENDSEC"):
            name = toks[i][1]
            params, i = parse_params(toks, i + 1, faults)
            expect([";"])
            header.append((name, params))
        expect(["ENDSEC", ";"])
        names = [h[0] for h in header]
        if names[:3] != ["FILE_DESCRIPTION", "FILE_NAME", "FILE_SCHEMA"]:
            faults.append("header entities %s" % names)
        else:
            if len(header[0][1]) != 2 or len(header[1][1]) != 7 or len(header[2][1]) != 1:
                faults.append("header attribute counts %s" % [len(h[1]) for h in header[:3]])
            for k, v in enumerate(header[1][1]):
                if v[0] == "enum" or (v[0] == "p"):
                    faults.append("FILE_NAME attribute %d is %r" % (k, v))
        expect(["DATA", ";"])
        defined = {}
        order = []
        while toks[i] != ("kw", "ENDSEC"):
            kind, name = toks[i]
            if kind != "ref":
                raise ValueError("#n expected, got %r" % (name,))
            n = int(name[1:])
            expect([name, "="])
            entity = toks[i][1]
            if toks[i][0] != "kw":
                raise ValueError("#%d: entity name expected" % n)
            params, i = parse_params(toks, i + 1, faults)
            expect([";"])
            if n in defined:
                faults.append("#%d defined twice" % n)
            defined[n] = (entity, params)
            order.append(n)
        expect(["ENDSEC", ";"])
        if i != len(toks):
            faults.append("tokens after the data section")
    except (ValueError, IndexError) as e:
        faults.append(str(e))
        return faults, 0
    if order != sorted(order):
        faults.append("instance numbers out of order")
    for n, (entity, params) in defined.items():
        for r in refs(params):
            if r not in defined:
                faults.append("#%d refers to #%d, not defined" % (n, r))
        want = COUNTS.get(entity)
        if want is not None and len(params) != want:
            faults.append("#%d %s has %d attributes, not %d" % (n, entity, len(params), want))
    return faults, len(defined)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    faults, n = check(sys.argv[1])
    if faults:
        for f in faults[:40]:
            print(f)
        return 1
    print("ok %d" % n)
    return 0


if __name__ == "__main__":
    sys.exit(main())
