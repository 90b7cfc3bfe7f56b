"""Judges DXF files with ezdxf, all in one process.

Usage: judge_dxf.py FILE...
For each file one line of tab-separated fields: the file; what
ezdxf.readfile said ("ok" or "error ..."); what ezdxf.recover had to do
("ok", "fixes ..." or "error ..."); what the strict binary reader said ("ok"
for ASCII files); then key=value facts of ezdxf's reading: entities=N
(model space), layers=N, encoding=..., dump=<hex of the lines (in the file's
code page) of the
model-space entities (kind, layer, main values; fields split by \\x1e, lines
by \\x1f)>.

A binary file is read by a strict reader of its own (two-byte codes, a
length byte before group 310-319 and 1004 data, numbers of the width their
code asks for, nothing after EOF) and then given to ezdxf.recover as the
ASCII text of the same tags (ezdxf's recover reads ASCII only).
"""
import io
import struct
import sys
import contextlib

import ezdxf
import ezdxf.recover
from ezdxf.lldxf import types
from ezdxf.tools.codepage import toencoding

SENTINEL = b"AutoCAD Binary DXF\r\n\x1a\x00"


def kind(code):
    if 310 <= code <= 319 or code == 1004:
        return "chunk"
    if code in types.INT16:
        return "i16"
    if code in types.DOUBLE:
        return "real"
    if code in types.INT32:
        return "i32"
    if code in types.INT64:
        return "i64"
    if code in types.BYTES:
        return "byte"
    return "text"


def strict_binary(data):
    """The tags of a binary DXF file (R13 and later: two-byte codes), or a
    ValueError naming the first fault."""
    if not data.startswith(SENTINEL):
        raise ValueError("no binary sentinel")
    i, n = len(SENTINEL), len(data)
    tags = []
    while i < n:
        if i + 2 > n:
            raise ValueError("code cut short at %d" % i)
        code = data[i] | data[i + 1] << 8
        i += 2
        if code > 1071:
            raise ValueError("group code %d at %d" % (code, i - 2))
        k = kind(code)
        if k == "chunk":
            if i >= n:
                raise ValueError("chunk length missing at %d" % i)
            length = data[i]
            value = data[i + 1:i + 1 + length]
            if len(value) != length:
                raise ValueError("chunk cut short at %d" % i)
            i += 1 + length
        elif k == "text":
            end = data.find(b"\x00", i)
            if end < 0:
                raise ValueError("text without end at %d" % i)
            value = data[i:end]
            i = end + 1
        else:
            fmt = {"i16": "<h", "real": "<d", "i32": "<i", "i64": "<q", "byte": "<B"}[k]
            size = struct.calcsize(fmt)
            if i + size > n:
                raise ValueError("number cut short at %d" % i)
            value = struct.unpack_from(fmt, data, i)[0]
            i += size
        tags.append((code, value))
        if code == 0 and value == b"EOF":
            if i != n:
                raise ValueError("%d bytes after EOF" % (n - i))
            return tags
    raise ValueError("no EOF")


def as_ascii(tags):
    out = io.BytesIO()
    for code, value in tags:
        if isinstance(value, bytes) and 310 <= code <= 319 or code == 1004:
            text = value.hex().upper().encode()
        elif isinstance(value, bytes):
            # ASCII lines cannot hold a line break of a binary text.
            text = value.replace(b"\r", b" ").replace(b"\n", b" ")
        elif isinstance(value, float):
            text = repr(value).encode()
        else:
            text = str(value).encode()
        out.write(b"%d\r\n%s\r\n" % (code, text))
    out.seek(0)
    return out


def num(v):
    return "%.6g" % v


def describe(e):
    """One model-space entity as a line: kind, layer, its main values."""
    t = e.dxftype()
    d = e.dxf
    try:
        layer = d.get("layer", "0")
    except Exception:  # kinds ezdxf keeps as bare tags have no layer: "*"
        layer = "*"
    parts = [t, layer]
    if t == "LINE":
        parts += [num(x) for x in tuple(d.start) + tuple(d.end)]
    elif t in ("CIRCLE", "ARC"):
        parts += [num(x) for x in tuple(d.center)] + [num(d.radius)]
    elif t == "POINT":
        parts += [num(x) for x in tuple(d.location)]
    elif t in ("TEXT", "ATTDEF"):
        parts += [num(x) for x in tuple(d.insert)[:2]] + [d.text]
    elif t == "MTEXT":
        parts += [num(x) for x in tuple(d.insert)[:2]] + [e.text]
    elif t == "INSERT":
        parts += [num(x) for x in tuple(d.insert)[:2]] + [d.name]
    elif t == "DIMENSION":
        parts += [str(d.dimtype & 7), num(d.get("angle", 0.0))]
    return "\x1e".join(parts)


def facts(doc):
    msp = doc.modelspace()
    lines = [describe(e) for e in msp]
    return {
        "entities": len(msp),
        "layers": len(doc.layers),
        "encoding": doc.encoding,
        # In the file's own code page, as the engine keeps the texts.
        "dump": "\x1f".join(lines).encode(doc.encoding, "backslashreplace").hex(),
    }


def judge(path):
    """(readfile verdict, recover verdict, binary verdict, facts)."""
    with open(path, "rb") as f:
        data = f.read()
    binary = data.startswith(SENTINEL)
    quiet = io.StringIO()
    fs = {}
    read = "ok"
    try:
        with contextlib.redirect_stdout(quiet):
            fs = facts(ezdxf.readfile(path))
    except Exception as e:  # any refusal is the verdict
        read = "error " + repr(e)[:160]
    stream = io.BytesIO(data)
    strict = "ok"
    if binary:
        try:
            stream = as_ascii(strict_binary(data))
        except ValueError as e:
            strict = "error " + str(e)
            stream = None
    recover = "ok"
    if stream is not None:
        try:
            with contextlib.redirect_stdout(quiet):
                _, auditor = ezdxf.recover.read(stream)
            mended = [f.message for f in auditor.fixes] + [f.message for f in auditor.errors]
            if mended:
                recover = "fixes " + "; ".join(mended[:4]) + " (%d in all)" % len(mended)
        except Exception as e:
            recover = "error " + repr(e)[:160]
    return read, recover, strict, fs


for path in sys.argv[1:]:
    read, recover, strict, fs = judge(path)
    extra = "\t".join("%s=%s" % kv for kv in fs.items())
    clean = lambda t: t.replace("\t", " ").replace("\n", " ")
    print("%s\t%s\t%s\t%s\t%s" % (path, clean(read), clean(recover), clean(strict), extra))
    sys.stdout.flush()
