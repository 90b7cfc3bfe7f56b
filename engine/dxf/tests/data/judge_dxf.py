"""Judges DXF files with ezdxf, all in one process.

Usage: judge_dxf.py FILE...
For each file one line "<file>\t<verdict>\t<detail>", the verdict one of
  readfile-error   ezdxf.readfile refused it
  fixes            ezdxf.recover had to mend it (the detail names the fixes)
  binary-error     the strict binary reader found a fault
  ok               none of these
and then, tab-separated, key=value facts: entities=N (model space),
layers=N, blocks=N, encoding=..., texts=<hex of UTF-8 of every TEXT/MTEXT
plain text joined by \\x1f>, dims=<dimension kinds and rotations>.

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


def facts(doc):
    msp = doc.modelspace()
    texts = []
    dims = []
    for e in msp:
        t = e.dxftype()
        if t == "TEXT":
            texts.append(e.dxf.text)
        elif t == "MTEXT":
            texts.append(e.text)
        elif t == "DIMENSION":
            rot = e.dxf.get("angle", 0.0)
            dims.append("%d:%.6g" % (e.dxf.dimtype & 7, rot))
    joined = "\x1f".join(texts).encode("utf-8", "surrogateescape").hex()
    return {
        "entities": len(msp),
        "layers": len(doc.layers),
        "blocks": len(doc.blocks),
        "encoding": doc.encoding,
        "texts": joined,
        "dims": ",".join(dims),
    }


def judge(path):
    with open(path, "rb") as f:
        data = f.read()
    binary = data.startswith(SENTINEL)
    quiet = io.StringIO()
    try:
        with contextlib.redirect_stdout(quiet):
            doc = ezdxf.readfile(path)
    except Exception as e:  # any refusal is the verdict
        return "readfile-error", repr(e)[:200], {}
    stream = io.BytesIO(data)
    if binary:
        try:
            stream = as_ascii(strict_binary(data))
        except ValueError as e:
            return "binary-error", str(e), facts(doc)
    try:
        with contextlib.redirect_stdout(quiet):
            _, auditor = ezdxf.recover.read(stream)
    except Exception as e:
        return "fixes", "recover failed: " + repr(e)[:200], facts(doc)
    mended = [f.message for f in auditor.fixes] + [f.message for f in auditor.errors]
    if mended:
        return "fixes", "; ".join(mended[:6]) + (" (%d in all)" % len(mended)), facts(doc)
    return "ok", "", facts(doc)


for path in sys.argv[1:]:
    verdict, detail, fs = judge(path)
    extra = "\t".join("%s=%s" % kv for kv in fs.items())
    print("%s\t%s\t%s\t%s" % (path, verdict, detail.replace("\t", " ").replace("\n", " "), extra))
    sys.stdout.flush()
