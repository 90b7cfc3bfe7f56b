#!/usr/bin/env python3
"""Writes the dynamic list a library is linked with: every variable its
objects define, and nothing else.

Programs built as position-independent executables take copies of the
variables of a library they name (copy relocations); the library must use
those copies, so its variables stay open to interposition. Every other
symbol (functions, vtables, type descriptions) is then bound to the
library's own definition at link time, and a program's start looks none of
them up by name. Vtables and type descriptions are read-only and compared
by name, so a program's copy of one is as good as the library's.

datasymbols.py OUTPUT NM OBJECTS  (OBJECTS: a file naming one object a line)
"""
import subprocess
import sys

BOUND = ("_ZTV", "_ZTI", "_ZTS", "_ZTT", "_ZTC")  # vtables, type descriptions
DATA = set("BDRVCGSu")  # nm's types of defined data (weak and unique too)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    out, nm = argv[1], argv[2]
    with open(argv[3]) as f:
        objects = [line.strip() for line in f if line.strip()]
    listing = subprocess.run([nm, "-g", "--defined-only", "-P"] + objects, check=True, capture_output=True,
                             text=True).stdout
    names = set()
    for line in listing.splitlines():
        parts = line.split()
        # "name type value size"; lines naming an object file end in ':'
        if len(parts) < 2 or parts[0].endswith(":") or parts[1] not in DATA:
            continue
        if not parts[0].startswith(BOUND):
            names.add(parts[0])
    text = "{\n" + "".join("  %s;\n" % n for n in sorted(names)) + "};\n"
    try:
        with open(out) as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(out, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
