#!/usr/bin/python3
"""Checks that the core's folders point one way.

usage: scripts/layercheck.py BUILD_DIR [--count]

The core is built in layers, each using only itself and those below:

    classlib < geometry < database < display < api < commands < elements
             < dialogs < io < shell

(core/README.md says what each holds; the compiled resources sit with the
shell at the top). Between the façade and the shell: the commands and their
framework, then the building elements (their commands and dialogs), then the
dialogs of the commands and settings, then io (files, printing, the parts
library), each free to use those before it. The check reads the object files that make up libtekcore.so (the list comes from the link step of
the build, so objects of moved or deleted sources left in the build folder are
not counted), takes each object's defined and undefined symbols from `nm`, and
reports every object that takes a symbol defined only in a higher layer. A
symbol that a lower object defines itself as an inline function or a template
(weak in every object) is not a use of the higher layer; a weak default in a
lower object that a strong definition in a higher one replaces at link time
is. It prints one line per pair of folders and one per symbol, naming the
object that takes it and the one that defines it, and exits 1 when there is
any; --count reports without failing.

A call that must go upward (a command asking the shell's view to repaint, a
dialog that a command opens) goes through a hook that the upper folder sets
at start-up: core/api/hooks.h for what the façade, the commands, the dialogs
and io ask of the shell; core/commands/hooks.h for what the commands and the
elements ask of the dialogs and io; core/database/hooks.h for the model.
"""
import collections
import os
import re
import shlex
import subprocess
import sys

LAYERS = [
    ("classlib",),
    ("geometry",),
    ("database",),
    ("display",),
    ("api",),
    ("commands",),
    ("elements",),
    ("dialogs",),
    ("io",),
    ("shell", "resources"),
]
LAYER_OF = {folder: i for i, group in enumerate(LAYERS) for folder in group}
TOP = len(LAYERS) - 1
LIBRARY = "tekcore"


def library_objects(build):
    """The object files on the link line of the core library."""
    run = subprocess.run(["ninja", "-C", build, "-t", "commands", LIBRARY], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("layercheck: no build of lib%s.so in %s:\n%s" % (LIBRARY, build, run.stdout + run.stderr))
    out = run.stdout
    link = [line for line in out.splitlines() if re.search(r"-o \S*lib%s\.so\b" % LIBRARY, line)]
    if not link:
        sys.exit("layercheck: no link step of lib%s.so in %s" % (LIBRARY, build))
    objs = [w for w in shlex.split(link[-1]) if w.endswith(".o")]
    if not objs:
        sys.exit("layercheck: the link step of lib%s.so names no object" % LIBRARY)
    return [os.path.join(build, o) for o in objs]


def folder_of(obj):
    """The core folder an object was compiled from; generated sources (the
    compiled resources, straight in the target's folder) count as the top
    layer. A folder without a layer is an error: a new folder is given its
    place in LAYERS first."""
    rel = obj.split("%s.dir/" % LIBRARY, 1)[-1]
    if "/" not in rel:
        return "(generated)"
    first = rel.split("/", 1)[0]
    if first not in LAYER_OF:
        sys.exit("layercheck: core/%s has no layer; add it to LAYERS in %s" % (first, sys.argv[0]))
    return first


def source_of(obj):
    """The core source an object was compiled from, as the tree names it."""
    rel = obj.split("%s.dir/" % LIBRARY, 1)[-1]
    return ("core/" + rel if "/" in rel else rel)[:-2]


def layer_of(folder):
    return LAYER_OF.get(folder, TOP)


WEAK = set("WVu")  # weak functions and objects, unique globals


def symbols(obj):
    """(strong, weak, undefined) global symbol names of one object file."""
    out = subprocess.run(["nm", "-P", "-g", obj], check=True, capture_output=True,
                         text=True).stdout
    strong, weak, undefined = set(), set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2:
            continue
        name, kind = parts[0], parts[1]
        if kind == "U":
            undefined.add(name)
        elif kind in WEAK:
            weak.add(name)
        elif kind not in ("w", "v"):  # weak references define nothing
            strong.add(name)
    return strong, weak, undefined


def demangle(names):
    if not names:
        return []
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True,
                         text=True).stdout
    return out.splitlines()


def main(argv):
    if len(argv) < 2 or argv[1].startswith("-"):
        sys.exit(__doc__.strip().splitlines()[2])
    build, count_only = argv[1], "--count" in argv[2:]
    objs = library_objects(build)
    home = {}    # symbol -> (layer, folder, object) of its strong definition
    lowest = {}  # symbol -> (layer, folder, object) of the lowest object defining it
    uses = []
    for obj in objs:
        folder = folder_of(obj)
        layer = layer_of(folder)
        strong, weak, undefined = symbols(obj)
        for name in strong:
            home[name] = (layer, folder, obj)
        for name in strong | weak:
            if name not in lowest or layer < lowest[name][0]:
                lowest[name] = (layer, folder, obj)
        uses.append((obj, folder, layer, weak, undefined))

    pairs = collections.defaultdict(list)  # (from folder, to folder) -> [(obj, symbol, defining obj)]
    for obj, folder, layer, weak, undefined in uses:
        for name in sorted(undefined):
            if name in lowest and lowest[name][0] > layer:
                pairs[(folder, lowest[name][1])].append((obj, name, lowest[name][2]))
        for name in sorted(weak):
            if name in home and home[name][0] > layer:
                pairs[(folder, home[name][1])].append((obj, name, home[name][2]))

    total = sum(len(v) for v in pairs.values())
    if not total:
        print("layercheck: %d objects of lib%s.so, 0 upward references" % (len(objs), LIBRARY))
        return 0
    print("layercheck: %d upward references in lib%s.so" % (total, LIBRARY))
    for (low, high), refs in sorted(pairs.items(), key=lambda kv: (layer_of(kv[0][0]), kv[0])):
        names = demangle([s for _, s, _ in refs])
        print("  %s -> %s: %d reference(s) (%s may take nothing from %s)" % (low, high, len(refs), low, high))
        for (obj, _, owner), name in zip(refs, names):
            print("      %s uses %s, defined in %s" % (source_of(obj), name, source_of(owner)))
    return 0 if count_only else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
