#!/usr/bin/env python3
"""Writes the dynamic list a library is linked with: the variables that must
be one across modules, and nothing else.

A variable defined weakly or as a unique global (an inline variable, a
template's static member, a static of an inline function) may be defined by
every module that uses it, and all of them must use one: those stay open.
Every other symbol (functions, vtables, type descriptions, the library's
own variables) is bound to the library's own definition at link time, and a
program's start looks none of them up by name. Programs are built to reach
a library's variables through their address tables, never through copies
of their own (copy relocations, which would leave the library using its own
while the program used the copy): see the top CMakeLists.txt. Vtables and
type descriptions are read-only and compared by name, so a program's copy
of one is as good as the library's.

datasymbols.py OUTPUT NM OBJECTS  (OBJECTS: a file naming one object a line)
"""
import subprocess
import sys

BOUND = ("_ZTV", "_ZTI", "_ZTS", "_ZTT", "_ZTC")  # vtables, type descriptions
SHARED = set("Vu")  # nm's types of weak and unique data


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
        if len(parts) < 2 or parts[0].endswith(":") or parts[1] not in SHARED:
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
