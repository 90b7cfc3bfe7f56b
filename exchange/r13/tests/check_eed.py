# Has ezdxf read a DXF file and print its audit's error count and the
# extended data of its first entity, one application a line:
#   audit N
#   APP code value|code value|...
# or, with the word "blocks" after the file, its blocks (not the arrow
# blocks ezdxf adds itself) with their entities' types:
#   NAME: TYPE TYPE ...
import sys

import ezdxf


def text(tag):
    value = tag.value
    if isinstance(value, (bytes, bytearray)):
        return value.hex().upper()
    if isinstance(value, tuple) or hasattr(value, "x"):
        return "(" + ", ".join(repr(float(c)) for c in value) + ")"
    return str(value)


doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("audit", len(auditor.errors) + len(auditor.fixes))
if len(sys.argv) > 2 and sys.argv[2] == "blocks":
    for block in doc.blocks:
        if not block.name.startswith("_"):
            print((block.name + ": " + " ".join(e.dxftype() for e in block)).rstrip())
    sys.exit(0)
entity = next(iter(doc.modelspace()))
for app in entity.xdata.data:
    tags = entity.get_xdata(app)
    print(app, "|".join("%d %s" % (t.code, text(t)) for t in tags))
