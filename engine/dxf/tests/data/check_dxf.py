"""Reads a DXF file with ezdxf: audits it and prints
"<errors> <modelspace entities> <layers> <version>"."""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print(len(auditor.errors), len(doc.modelspace()), len(doc.layers), doc.dxfversion)
for e in auditor.errors[:5]:
    print(e, file=sys.stderr)
