#!/usr/bin/python3
"""Reads a DXF file that the library wrote with ezdxf, audits it, and prints
ezdxf's reading in the form of make_dxf.py: first "AUDIT n" (the errors
ezdxf's audit finds), one line per error, then the header and table lines.

usage: check_dxf.py FILE.dxf
"""
import os
import sys

import ezdxf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_dxf import dump  # noqa: E402


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    print("AUDIT", len(auditor.errors))
    for e in auditor.errors:
        print("E", e.code, e.message)
    dump(sys.argv[1])


if __name__ == "__main__":
    main()
